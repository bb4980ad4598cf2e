// The scenario runner run in-process on scripts under tests/scene/inproc/ (they use the test-only
// Gadget and Recorder behaviours, so the kxhunt program cannot run them) and on inline scripts.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/script/ScenarioRunner.h"

using namespace kx;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Exit codes as the cases use them: 0 when no step failed, 1 when at least one did, 2 when the
// script or something it loads is in error.
struct ScriptCase {
    const char* file;
    int exitCode;
    std::vector<std::string> output;  // lines the output must contain
};

// Logging is silenced in SetUp and restored in TearDown, which runs even if the test body ends
// early.
class RunnerScripts : public ::testing::TestWithParam<ScriptCase> {
protected:
    void SetUp() override { Log::setStderr(false); }
    void TearDown() override { Log::setStderr(true); }
};

TEST_P(RunnerScripts, ExitCodeAndOutput) {
    const auto& c = GetParam();
    ScenarioOptions opt;
    opt.scriptPath = std::string(KX_TEST_DIR) + "/scene/inproc/" + c.file;
    ScenarioResult r = ScenarioRunner::RunFile(opt);
    // The runner's whole output is attached to a failure, since the exit code alone does not tell
    // which step went wrong.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (auto& line : c.output) EXPECT_THAT(r.output, HasSubstr(line));
}

// failing.json shows that a failed step does not end the run: steps 1, 3 and 4 fail and one check
// still passes. broken.json shows the opposite for a script error, which stops at step 2 and is
// not counted as a failure.
INSTANTIATE_TEST_SUITE_P(
    Files, RunnerScripts,
    ::testing::Values(ScriptCase{"services.json", 0, {"16 passed, 0 failed"}},
                      ScriptCase{"members.json", 0, {"22 passed, 0 failed"}},
                      ScriptCase{"references.json", 0, {"11 passed, 0 failed"}},
                      ScriptCase{"failing.json", 1,
                                 {"step 1: expected 4, found 3", "step 3: could not run: no object at path \"/Nowhere\"",
                                  "step 4: expected one_shots \"audio/click\" = 1, found 0", "1 passed, 3 failed"}},
                      ScriptCase{"broken.json", 2,
                                 {"script error at step 2", "Broken.json", "objects[0].components[0].fields.levels",
                                  "expected an array", "0 passed, 0 failed"}}),
    [](const auto& info) {
        // Test names may not contain a dot, so "services.json" becomes "services".
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

// Here output is one piece of text to find, not a list of lines as in ScriptCase.
struct InlineCase {
    const char* name;
    const char* script;
    int exitCode;
    const char* output;
};

class InlineScripts : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineScripts, ExitCodeAndReason) {
    const auto& c = GetParam();
    Log::setStderr(false);
    ScenarioOptions opt;
    // The script itself comes from the case. This path gives it a place beside the script files,
    // from which its relative "assets" folder is found.
    opt.scriptPath = std::string(KX_TEST_DIR) + "/scene/inproc/inline.json";
    // The text is parsed before the runner sees it, so every case must be valid JSON, even those
    // that are not valid scripts.
    ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(c.script), opt);
    Log::setStderr(true);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_THAT(r.output, HasSubstr(c.output));
    // The summary line is printed in every case, including scripts refused before their first
    // step.
    EXPECT_THAT(r.output, HasSubstr(" passed, "));
}

// Ends in a comma, so another setting has to follow, and the caller supplies both braces. With "{"
// before it and "steps": []} after it, the joined literals form one complete script.
#define KX_ASSETS R"("assets": "../fixtures/inproc", )"
// A mistake in the script gives 2, as does a scene that cannot be found. A well-formed step that
// cannot be carried out, or an expectation that is not met, gives 1. The huge numbers must be
// refused before conversion: 1e300 fits no integer type, and 5000000000 is past the 32-bit maximum
// of 2147483647. ComponentReferenceAsScriptsWriteIt expects null on purpose, since a mismatch is
// what makes the runner print the value it found.
INSTANTIATE_TEST_SUITE_P(
    Cases, InlineScripts,
    ::testing::Values(
        InlineCase{"NotAnObject", "[1]", 2, "a script must be a JSON object"},
        InlineCase{"NoSteps", "{" KX_ASSETS R"("seed": 1})", 2, "needs \"steps\""},
        InlineCase{"UnknownSetting", "{" KX_ASSETS R"("stepz": []})", 2, "unknown script setting \"stepz\""},
        InlineCase{"UnknownStep", "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"jump": 1}]})", 2, "unknown step"},
        InlineCase{"UnknownScene", "{" KX_ASSETS R"("steps": [{"load": "Nowhere"}]})", 2, "no scene \"Nowhere\""},
        InlineCase{"NoBuildList", R"({"assets": "nowhere", "steps": []})", 2, "no build.json"},
        InlineCase{"ZeroDt", "{" KX_ASSETS R"("dt": 0, "steps": [{"load": "Lab"}, {"seconds": 1}]})", 2,
                   "dt must be positive"},
        InlineCase{"NegativeStepDt", "{" KX_ASSETS R"("steps": [{"dt": -1}]})", 2, "dt must be positive"},
        InlineCase{"HugeFrames", "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"frames": 1e300}]})", 2,
                   "frames: expected a whole number"},
        InlineCase{"FractionalFrames", "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"frames": 1.5}]})", 2,
                   "frames: expected a whole number"},
        InlineCase{"HugeMemory", "{" KX_ASSETS R"("memory_mb": 1e300, "steps": []})", 2, "memory_mb"},
        InlineCase{"NegativeSeed", "{" KX_ASSETS R"("seed": -1, "steps": []})", 2, "seed"},
        InlineCase{"StoreIntOutOfRange", "{" KX_ASSETS R"("store": {"coins": 5000000000}, "steps": []})", 2,
                   "store.coins"},
        InlineCase{"BadButton", "{" KX_ASSETS R"("steps": [{"pointer": [1, 2], "button": 9}]})", 2, "button"},
        InlineCase{"ExpectNeedsEquals",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"expect": {"active": "/Gadget"}}]})", 2,
                   "needs \"equals\""},
        InlineCase{"StepOnMissingObject",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"click": "/Nope"}, {"activate": "/Nope"}]})", 1,
                   "0 passed, 2 failed"},
        InlineCase{"WrongArgumentCount",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"call": "/Gadget:Gadget.Sum", "arg": 1}]})", 1,
                   "no operation \"Sum\" taking 1 argument"},
        InlineCase{"WrongArgumentType",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"call": "/Gadget:Gadget.Sum", "args": ["a", 1]}]})",
                   1, "expected a number"},
        InlineCase{"HugeIndex",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"expect": {"field": "/Gadget:Gadget.levels[99999999999999999999999]", "equals": 1}}]})",
                   1, "out of range"},
        // A value that is not UTF-8 is printed with replacement characters, not a script error.
        InlineCase{"FoundValueNotUtf8",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"call": "/Gadget:Gadget.Garble"},
                      {"expect": {"field": "/Gadget:Gadget.label", "equals": "cafe"}}]})",
                   1, "found \"caf\xEF\xBF\xBD\""},
        InlineCase{"ReferenceToAnObjectHasNoMembers",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"set": "/Gadget:Recorder.other", "value": {"path": "/Other"}},
                      {"expect": {"field": "/Gadget:Recorder.other.label", "equals": "x"}}]})",
                   1, "no member \"label\""},
        InlineCase{"ComponentReferenceAsScriptsWriteIt",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"expect": {"field": "Gadget.instance", "equals": null}}]})",
                   1, R"(found {"component": "Gadget", "path": "/Gadget"})"},
        InlineCase{"EnabledTakesABool",
                   "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"set": "/Picture:RawImage.enabled", "value": 1}]})", 1,
                   "RawImage.enabled takes true or false"},
        InlineCase{"EmptyPassesWithNothingChecked", "{" KX_ASSETS R"("steps": [{"load": "Lab"}, {"frames": 3}]})", 0,
                   "0 passed, 0 failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerFiles, UnreadableScriptFilesExitWithTwo) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kx-runner-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The first text is cut short. The second is correct in form, but 4e22222 is beyond the range
    // of a double and must be refused rather than become infinity.
    struct {
        const char* text;
        const char* reason;
    } cases[] = {{"{ \"steps\": [ ", "bad JSON"}, {"{ \"steps\": [ { \"frames\": 4e22222 } ] }", "bad JSON"}};
    for (auto& c : cases) {
        // Opening the stream empties the file, so each case replaces the script of the one before.
        std::ofstream(dir / "s.json") << c.text;
        ScenarioOptions opt;
        opt.scriptPath = (dir / "s.json").string();
        ScenarioResult r = ScenarioRunner::RunFile(opt);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.reason));
    }
    ScenarioOptions missing;
    // Nothing writes this file, and its absence must come back as an exit code rather than as an
    // exception.
    missing.scriptPath = (dir / "none.json").string();
    EXPECT_EQ(ScenarioRunner::RunFile(missing).exitCode, 2);
    // The checks above are EXPECTs, which do not leave the function, so the folder is removed even
    // after one has failed.
    fs::remove_all(dir);
}

}  // namespace
