// Scratch folders, fixture assets and engine reset shared by the fuzz programs.
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/scene/Scene.h"

namespace kxfuzz {

namespace fs = std::filesystem;

void Init() {
    // The findings below go straight to stderr, so they still show with the log's stderr output
    // off.
    kx::Log::setStderr(false);
    kx::AssetDatabase::Instance().SetRoot(KX_FUZZ_ASSETS);
}

const std::string& Scratch() {
    // The initialiser runs once, on the first call; the process id in the name keeps fuzz
    // processes running side by side apart.
    static const std::string dir = [] {
        fs::path p = fs::temp_directory_path() / ("kxfuzz-" + std::to_string(getpid()));
        fs::create_directories(p);
        // Left behind only if the process dies; removed at a normal exit.
        std::atexit([] {
            // atexit takes a plain function pointer, so this lambda cannot capture p and builds
            // the same path again. A failed removal lands in ec instead of throwing during exit.
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("kxfuzz-" + std::to_string(getpid())), ec);
        });
        return p.string();
    }();
    return dir;
}

const std::string& ScratchAssets() {
    static const std::string dir = [] {
        fs::path p = fs::path(Scratch()) / "assets";
        fs::create_directories(p);
        // Without overwrite_existing, a file already at the destination would make the copy throw.
        fs::copy(KX_FUZZ_ASSETS, p, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return p.string();
    }();
    return dir;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    // The stream closes on return, so the caller can open the finished file at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ResetEngine() {
    // The captured log is cleared last, which also drops lines written by the reset or the drained
    // callbacks.
    kx::World::Reset();
    kx::MainThreadQueue::main().drain();
    kx::Log::clearCaptured();
}

void Finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

}  // namespace kxfuzz
