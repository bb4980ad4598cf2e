// System services; URL opening spawns the desktop's opener directly (no shell).
#include "platform/system/System.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/net/Picture.h"
#include "platform/scene/Assets.h"

extern char** environ;

namespace kx {

namespace {
// One set of values behind Application, SystemInfo, QualitySettings and Cursor. Getters that
// return references point into it, so a reference held across a setter call reads the new value.
struct SystemState {
    std::string platform = "LinuxPlayer";
    std::string package = "com.kxhunt.game";
    std::string version = "1.0";
    std::string storeHost = "https://play.example.com";
    std::vector<std::string> requested, opened;
    bool headless = true;
    bool quit = false;
    int memoryOverride = -1;  // none
    int quality = 4;
    bool cursor = true;
};
// Built on the first call, so code running during static initialisation can already use it.
SystemState& S() {
    static SystemState s;
    return s;
}

bool IsWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Pictures in the assets folder decode with the same decoder the network uses.
bool DecodeForAssets(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    Picture p = DecodeImage(bytes);
    if (!p.valid()) return false;
    w = p.width;
    h = p.height;
    rgba = std::move(p.rgba);
    return true;
}
// The constant exists for its initialiser, which registers the decoder without an explicit set-up
// call; the comma expression supplies the value true.
[[maybe_unused]] const bool kDecoder = (AssetDatabase::SetPictureDecoder(&DecodeForAssets), true);
}  // namespace

const std::string& Application::platform() { return S().platform; }
void Application::SetPlatform(std::string p) { S().platform = std::move(p); }
const std::string& Application::identifier() { return S().package; }
const std::string& Application::version() { return S().version; }
const std::string& Application::storeHost() { return S().storeHost; }

void Application::SetIdentity(std::string package, std::string version, std::string storeHost) {
    S().package = std::move(package);
    S().version = std::move(version);
    S().storeHost = std::move(storeHost);
}

void Application::LoadAppJson() {
    auto& db = AssetDatabase::Instance();
    if (!db.Exists("app.json")) return;
    auto j = db.ReadJson("app.json");
    if (!j.is_object()) return;
    // Each field is taken on its own: one that is absent or not a string keeps its current value,
    // so a partial app.json overrides only what it names.
    if (j.contains("package") && j["package"].is_string()) S().package = j["package"];
    if (j.contains("version") && j["version"].is_string()) S().version = j["version"];
    if (j.contains("store_host") && j["store_host"].is_string()) S().storeHost = j["store_host"];
}

bool Application::IsOpenableUrl(const std::string& url) {
    if (!IsWebAddress(url) || url.size() > kMaxUrlLength) return false;
    // Bytes are compared unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be negative,
    // count as below 0x20 and be refused.
    return std::none_of(url.begin(), url.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f;
    });
}

// Each call lands in requestedUrls(); only an address that passes IsOpenableUrl also lands in
// openedUrls().
void Application::OpenURL(const std::string& url) {
    S().requested.push_back(url);
    if (!IsOpenableUrl(url)) {
        const char* why = !IsWebAddress(url)               ? "not an http or https address"
                          : url.size() > kMaxUrlLength ? "longer than 4096 bytes"
                                                       : "control characters or spaces in it";
        Log::line(std::string("OpenURL refused (") + why + "): " + url);
        return;
    }
    // Recorded before the headless return and the spawn, so openedUrls() lists accepted addresses
    // whether or not an opener started.
    S().opened.push_back(url);
    if (S().headless) return;
    // The address is one argument of the opener, never parsed by a shell.
    pid_t pid;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // A non-zero result means no child was started and pid holds nothing usable, so only success
    // starts the waiting thread.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
        // Reap it in the background so it does not linger as a zombie.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
}

const std::vector<std::string>& Application::requestedUrls() { return S().requested; }
const std::vector<std::string>& Application::openedUrls() { return S().opened; }
void Application::SetHeadless(bool h) { S().headless = h; }
bool Application::headless() { return S().headless; }
// Raises a flag that stays set until ResetRecords(); nothing here ends the process.
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
// Identity, headless mode, memory override, quality and cursor keep their values.
void Application::ResetRecords() {
    S().requested.clear();
    S().opened.clear();
    S().quit = false;
}

int SystemInfo::systemMemorySize() {
    if (S().memoryOverride >= 0) return S().memoryOverride;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    // For a line such as "MemTotal: 8192000 kB" the key and number are read and 8192000 / 1024
    // gives 8000 MB; for other keys the rest of the line is skipped. A file that does not open
    // ends in 0.
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        in.ignore(256, '\n');
    }
    return 0;
}
void SystemInfo::SetMemoryOverride(int mb) { S().memoryOverride = mb < 0 ? -1 : mb; }
void SystemInfo::ClearMemoryOverride() { S().memoryOverride = -1; }

int QualitySettings::GetQualityLevel() { return S().quality; }
void QualitySettings::SetQualityLevel(int level) {
    int n = static_cast<int>(names().size());
    // Clamped to the six names: -3 becomes 0 and 9 becomes 5, so the level stays a valid index
    // into names().
    S().quality = level < 0 ? 0 : (level >= n ? n - 1 : level);
}
const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n = {"Fastest", "Low", "Simple", "Medium", "High", "Ultra"};
    return n;
}

bool Cursor::visible() { return S().cursor; }
void Cursor::SetVisible(bool v) { S().cursor = v; }

}  // namespace kx
