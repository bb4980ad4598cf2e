// The headless scenario runner: `kxhunt --script FILE.json [--assets DIR] [--store FILE]`.
// It sets up a world from the script's settings, runs its steps between frames, checks its
// expectations and closes with "N passed, N failed". Exit 0: none failed; 1: some failed;
// 2: the script or a scene it loads cannot be read.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace kx {

struct ScenarioOptions {
    std::string scriptPath;    // for relative assets and messages
    std::string assetsDir;     // overrides the script's "assets"
    std::string storePath;     // default: a fresh temporary store
    std::string defaultAssets; // the game's own assets
};

struct ScenarioResult {
    int passed = 0;
    int failed = 0;
    int exitCode = 0;
    std::string output;  // the failure lines and the closing line
};

class ScenarioRunner {
public:
    static ScenarioResult RunFile(const ScenarioOptions& options);
    static ScenarioResult Run(const nlohmann::json& script, const ScenarioOptions& options);
};

// Reading and writing members named as in scripts: "/Path:Component.member[1].x" or a static
// "Type.member". Used by the runner and by tests.
class MemberAccess {
public:
    // Throws std::runtime_error with a readable reason.
    static nlohmann::json Get(const std::string& member);
    static void Set(const std::string& member, const nlohmann::json& value);
    static nlohmann::json Call(const std::string& member, const std::vector<nlohmann::json>& args);
};

// Compares a value read from the game with an expected one ("near" per number; references by
// object; assets by name and instance flag; other objects by the keys they list).
bool ValuesMatch(const nlohmann::json& found, const nlohmann::json& expected, double near);

}  // namespace kx
