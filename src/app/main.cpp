// kxhunt: the game. `kxhunt` opens the window; `kxhunt --script FILE.json` runs a scenario headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/GameApp.h"
#include "platform/core/Log.h"
#include "platform/script/ScenarioRunner.h"

namespace {
// The text goes to stderr for --help as well as for an unknown option; the caller picks the exit
// status, 0 or 2.
void Usage() {
    std::fprintf(stderr,
                 "usage: kxhunt [--assets DIR] [--store FILE] [--scene NAME] [--level N] [--fullscreen] [--fps]\n"
                 "              [--size WIDTHxHEIGHT] [--quality low|medium|high] [--frame-times FILE]\n"
                 "              [--screenshot FILE.png --after SECONDS]\n"
                 "       kxhunt --autoplay [--headless] [--env normal|snow|desert] [--assets DIR] [--store FILE]\n"
                 "       kxhunt --script FILE.json [--assets DIR] [--store FILE]\n");
}
}  // namespace

// Options are read left to right into one AppOptions, so a repeated option keeps its last value,
// and --help or a bad option ends the run before any window, store or scenario is opened.
// Command-line errors exit with 2.
int main(int argc, char** argv) {
    kx::AppOptions app;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference: taking the value also moves the loop past it, so it is not read
        // again as an option. The next argument is taken whatever it looks like; "--scene --fps"
        // asks for a scene named "--fps".
        auto next = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kxhunt: %s needs a value\n", what);
                // A return here would only leave the lambda, so the process is ended directly.
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--script") script = next("--script");
        else if (a == "--assets") app.assetsDir = next("--assets");
        else if (a == "--store") app.storePath = next("--store");
        else if (a == "--scene") app.startScene = next("--scene");
        else if (a == "--level") app.level = std::atoi(next("--level").c_str());
        else if (a == "--autoplay") app.autoplay = true;
        else if (a == "--headless") app.headless = true;
        else if (a == "--env") app.env = next("--env");
        else if (a == "--fullscreen") app.fullscreen = true;
        else if (a == "--size") {
            std::string v = next("--size");
            int w = 0, h = 0;
            char x = 0;
            // All three parts must be read: "1280x720" gives 1280, 'x' and 720, while "1280x"
            // stops at two and is refused. Both sides may be 64 to 16384, ends included.
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 16384 ||
                h > 16384) {
                std::fprintf(stderr, "kxhunt: --size needs WIDTHxHEIGHT, found %s\n", v.c_str());
                return 2;
            }
            app.width = w;
            app.height = h;
        }
        else if (a == "--fps") app.logFps = true;
        else if (a == "--frame-times") app.frameTimes = next("--frame-times");
        else if (a == "--quality") {
            app.quality = next("--quality");
            // Checked here because WindowedGame::Open compares against these three names and
            // silently ignores any other.
            if (app.quality != "low" && app.quality != "medium" && app.quality != "high") {
                std::fprintf(stderr, "kxhunt: --quality is low, medium or high\n");
                return 2;
            }
        }
        else if (a == "--screenshot") app.screenshotPath = next("--screenshot");
        else if (a == "--after") app.screenshotAfter = std::atof(next("--after").c_str());
        else if (a == "--frames") app.maxFrames = std::atol(next("--frames").c_str());
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "kxhunt: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    // A script takes precedence over --autoplay and the window; of the other options only the
    // asset and store paths reach it.
    if (!script.empty()) {
        kx::ScenarioOptions opt;
        opt.scriptPath = script;
        opt.assetsDir = app.assetsDir;
        opt.storePath = app.storePath;
        opt.defaultAssets = kx::DefaultAssetsDir();
        kx::ScenarioResult r = kx::ScenarioRunner::RunFile(opt);
        std::cout << r.output << std::flush;
        return r.exitCode;
    }
    kx::Log::setCapture(false);  // only scripts and tests read the captured log
    return kx::RunGame(app);
}
