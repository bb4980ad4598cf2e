// Game start-up shared by the windowed game and headless autoplay.
#include "app/GameApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"

namespace kx {

namespace fs = std::filesystem;

std::string DefaultAssetsDir() {
    if (const char* env = std::getenv("KXHUNT_ASSETS"); env && *env) return env;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0) {
        buf[n] = 0;
        fs::path beside = fs::path(buf).parent_path() / "assets";
        if (fs::exists(beside / "build.json")) return beside.string();
    }
    return KX_DEFAULT_ASSETS;
}

std::string DefaultStorePath() {
    fs::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "kxhunt" / "profile.db").string();
}

int RunGame(const AppOptions&) {
    Log::line("kxhunt: the windowed game is not part of this build yet; use --script");
    return 2;
}

}  // namespace kx
