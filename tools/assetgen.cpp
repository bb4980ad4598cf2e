// kxhunt_assetgen: writes the game's synthesised sound clips (gunshot, click, music loops, animal
// calls, hit, reward) as small mono WAV files. `kxhunt_assetgen [FOLDER]`, default assets/audio.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/audio/SynthWav.h"

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : std::string(KX_DEFAULT_ASSETS) + "/audio";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "kxhunt_assetgen: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    int expected = static_cast<int>(kx::SynthWav::All().size());
    int written = kx::SynthWav::WriteAll(folder);
    std::printf("kxhunt_assetgen: wrote %d of %d clips to %s\n", written, expected, folder.c_str());
    return written == expected ? 0 : 1;
}
