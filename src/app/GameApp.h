// Starting the game: the window (or headless autoplay), the store in the user's data folder,
// the assets, and the frame loop in real time.
#pragma once
#include <string>

namespace kx {

struct AppOptions {
    std::string assetsDir;
    std::string storePath;
    bool autoplay = false;
    bool headless = false;
    std::string env;  // autoplay: "normal" (default), "snow" or "desert"
    bool fullscreen = false;
    bool logFps = false;
    std::string screenshotPath;
    double screenshotAfter = 3;
    long maxFrames = 0;  // 0: until quit
};

// The assets folder: $KXHUNT_ASSETS, the folder beside the executable, or the source tree's.
std::string DefaultAssetsDir();
// The store file in the user's data folder ($XDG_DATA_HOME/kxhunt/profile.db).
std::string DefaultStorePath();

int RunGame(const AppOptions& options);

}  // namespace kx
