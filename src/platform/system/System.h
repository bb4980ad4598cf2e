// The system as the game sees it: platform name, package identifier and version, memory size,
// quality levels, the pointer's visibility, opening addresses and quitting.
#pragma once
#include <string>
#include <vector>

namespace kx {

class Application {
public:
    // "Android" on a phone; the desktop reports "LinuxPlayer". Scripts may override it.
    static const std::string& platform();
    static void SetPlatform(std::string p);
    static bool isAndroid() { return platform() == "Android"; }
    static const std::string& identifier();  // package identifier from assets/app.json
    static const std::string& version();
    static const std::string& storeHost();   // app store's scheme and host
    static void SetIdentity(std::string package, std::string version, std::string storeHost);
    // Reads assets/app.json of the asset database's root (defaults when absent).
    static void LoadAppJson();

    // Only http and https addresses are opened (through the desktop's opener, without a shell,
    // unless headless); every request is recorded.
    static void OpenURL(const std::string& url);
    // What OpenURL opens: an http or https address of at most kMaxUrlLength bytes, without
    // control characters or whitespace (an opener could take them for more arguments or lines).
    static constexpr size_t kMaxUrlLength = 4096;
    static bool IsOpenableUrl(const std::string& url);
    static const std::vector<std::string>& requestedUrls();
    static const std::vector<std::string>& openedUrls();
    static void SetHeadless(bool headless);
    static bool headless();

    static void Quit();
    static bool quitRequested();
    static void ResetRecords();
};

class SystemInfo {
public:
    // Total memory in MB from the OS, or the override.
    static int systemMemorySize();
    // A device of `mb` MB (0 is a device with no memory to spare, not "unset") until cleared.
    static void SetMemoryOverride(int mb);
    static void ClearMemoryOverride();
};

class QualitySettings {
public:
    static int GetQualityLevel();
    static void SetQualityLevel(int level);
    static const std::vector<std::string>& names();
};

class Cursor {
public:
    static bool visible();
    static void SetVisible(bool v);
};

}  // namespace kx
