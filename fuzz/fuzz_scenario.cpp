// Fuzzes scenario scripts: arbitrary bytes run through the headless runner against the fixture
// assets. The runner must end with exit 0, 1 or 2 and its closing line, whatever the script.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/scene/JsonDocument.h"
#include "platform/script/ScenarioRunner.h"

namespace {

// Scripts that would only run long (millions of frames) are skipped, not run.
bool Bounded(const nlohmann::json& j) {
    if (j.is_array()) {
        for (auto& e : j)
            if (!Bounded(e)) return false;
        return true;
    }
    if (!j.is_object()) return true;
    for (auto& [k, v] : j.items()) {
        if (v.is_number()) {
            double d = v.get<double>();
            if (k == "frames" && d > 60) return false;
            if (k == "seconds" && d > 1.2) return false;
            if (k == "dt" && d < 0.02) return false;
        }
        if (!Bounded(v)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json script;
    try {
        script = kx::ParseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const kx::JsonDocumentError&) {
        return 0;
    }
    if (!Bounded(script)) return 0;
    kx::ScenarioOptions opt;
    opt.scriptPath = std::string(KX_FUZZ_ASSETS) + "/fuzz.script.json";  // "assets" is relative to this
    opt.defaultAssets = KX_FUZZ_ASSETS;
    opt.storePath = kxfuzz::Scratch() + "/store.db";
    auto r = kx::ScenarioRunner::Run(script, opt);
    if (r.exitCode < 0 || r.exitCode > 2) kxfuzz::Finding("exit code " + std::to_string(r.exitCode));
    if (r.output.find(" passed, ") == std::string::npos) kxfuzz::Finding("no closing line: " + r.output);
    if (r.exitCode == 0 && r.failed) kxfuzz::Finding("exit 0 with failures");
    std::error_code ec;
    for (auto suffix : {"", "-wal", "-shm"}) std::filesystem::remove(opt.storePath + suffix, ec);
    kxfuzz::ResetEngine();
    return 0;
}
