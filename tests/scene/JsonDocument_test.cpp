// Documents nested far deeper than any real one (a hostile or broken file) are refused by the
// parser with a reason, wherever the document comes from, and values in messages stay short.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/script/ScenarioRunner.h"

using namespace kx;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Writes depth copies of open, then inner, then depth copies of close, so Nested(2) is "[[1]]" and
// Nested(2, "{\"a\":", "}") is {"a":{"a":1}}. The text is valid JSON only if close undoes
// everything that open opens, in reverse order.
std::string Nested(int depth, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inner = "1") {
    std::string s;
    // The exact final length, so the loops never reallocate: 100,000 default brackets need 2 *
    // 100,000 + 1 bytes.
    s.reserve(depth * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// An array of n small arrays.
std::string Wide(int n) {
    // Wide(2) gives "[[[1]],[[1]]]". Never more than three arrays are open at once, however large
    // n is.
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ",[[1]]" : "[[1]]");
    return s + "]";
}

// Almost two hundred times the 512 named in the refusal, so recursion without a limit would be put
// under real strain.
constexpr int kDeep = 100000;

// The limit is inclusive: kMaxJsonDepth levels parse and one more is refused. The innermost 1 is a
// plain value and does not count as a level.
TEST(JsonDocument, ParsesUpToTheDepthLimitAndRefusesPastIt) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // nullptr: parses
    };
    // In the wide case the repeated unit opens an object inside an array, so it adds two levels
    // per repetition. Wide(20000) opens 40,001 arrays in total, which a counter that never goes
    // down on a closing bracket would refuse. The two "bad JSON" cases show that other parse
    // errors arrive as the same exception type with a different reason.
    const Case cases[] = {
        {"arrays at the limit", Nested(kMaxJsonDepth), nullptr},
        {"objects at the limit", Nested(kMaxJsonDepth, "{\"a\":", "}"), nullptr},
        {"one array past the limit", Nested(kMaxJsonDepth + 1), "nested more than 512 deep"},
        {"arrays 100,000 deep", Nested(kDeep), "nested more than 512 deep"},
        {"objects 100,000 deep", Nested(kDeep, "{\"a\":", "}"), "nested more than 512 deep"},
        {"deep inside a wide document",
         "{\"objects\": [1, 2, {\"fields\": " + Nested(kDeep, "[{\"x\":", "}]") + "}]}", "nested more than"},
        {"cut short", "{\"a\": [1, 2", "bad JSON"},
        {"a number too large for a double", "[1e999]", "bad JSON"},
        {"many siblings, each shallow: depth counts nesting", Wide(20000), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.reason) {
            EXPECT_NO_THROW(ParseJsonDocument(c.text));
            continue;
        }
        try {
            ParseJsonDocument(c.text);
            // A non-fatal failure, so the remaining cases still run. An exception of another type
            // is not caught here and fails the test.
            ADD_FAILURE() << "parsed";
        } catch (const JsonDocumentError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
    }
}

TEST(JsonDocument, DescribesAValueByItsKindAndAShortPrefix) {
    // The deepest value the parser lets through, so the description must stay short even for the
    // worst accepted document.
    nlohmann::json deep = ParseJsonDocument(Nested(kMaxJsonDepth));
    std::string d = DescribeJson(deep);
    // rfind with position 0 can match only at the start, which makes this a starts-with check.
    EXPECT_EQ(d.rfind("array [[[[", 0), 0u) << d;
    EXPECT_LT(d.size(), 80u) << d;
    EXPECT_EQ(d.substr(d.size() - 3), "...");

    EXPECT_EQ(DescribeJson(nlohmann::json::parse(R"({"ref": 3})")), R"(object {"ref": 3})");
    EXPECT_EQ(DescribeJson(true), "boolean true");
    // Bytes that are not UTF-8 show as replacement characters instead of failing the message.
    EXPECT_EQ(JsonPrefix(std::string("a\xff" "b")), "\"a\xEF\xBF\xBD" "b\"");
    // A long string is cut, never in the middle of a character.
    std::string longText;
    for (int i = 0; i < 100; ++i) longText += "\xC3\xA9";  // é
    std::string p = JsonPrefix(longText, 21);
    // The expected text is the opening quote plus 20 bytes, which is ten whole two-byte
    // characters. The dots come on top of that, and a cut string gets no closing quote.
    EXPECT_EQ(p, "\"" + std::string(longText, 0, 20) + "...");
}

// Each place a document comes from: scene files, templates and scripts, and the scenes that a
// script loads. Every one is refused with the file named, and nothing crashes.
class DeepFiles : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("kx-deep-" + std::to_string(getpid()));
    void SetUp() override {
        Log::setStderr(false);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        // The scripts below load the scene by its name, "Deep", which is looked up through this
        // list.
        Write("build.json", R"({ "scenes": ["scenes/Deep.json"] })");
        // Everything around the deep value is well formed, so depth is the one reason to refuse
        // the file.
        Write("scenes/Deep.json", R"({ "scene": "Deep", "objects": [ { "name": "A", "components": [
            { "type": "Text", "fields": { "text": )" + Nested(kDeep) + " } } ] } ] }");
        Write("templates/Deep.json",
              R"({ "name": "T", "components": [ { "type": "Text", "fields": { "color": )" +
                  Nested(kDeep, "{\"r\":", "}") + " } } ] }");
        AssetDatabase::Instance().SetRoot(dir.string());
        World::Reset();
    }
    void TearDown() override {
        World::Reset();
        Log::setStderr(true);
        fs::remove_all(dir);
    }
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before anything reads it. The folder must exist already, since a file stream does not create
    // one.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

TEST_F(DeepFiles, SceneAndTemplateAreLoadErrorsNamingTheFile) {
    std::string name;
    try {
        // The "$" expected in the message is the root of the document: the refusal concerns the
        // file as a whole, not one field in it.
        SceneBuilder::BuildSceneFile("scenes/Deep.json", name);
        ADD_FAILURE() << "built";
    } catch (const LoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Deep.json: $: values nested more than 512 deep"));
    }
    try {
        // The template is asked for without its extension, but the message must name the real
        // file, with ".json".
        AssetDatabase::Instance().LoadTemplate("templates/Deep");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_THAT(e.what(), HasSubstr("templates/Deep.json: $: values nested more than"));
    }
}

TEST_F(DeepFiles, ScriptsExitWithTwo) {
    struct Case {
        const char* what;
        std::string script;
        const char* reason;
    };
    const Case cases[] = {
        {"the script itself", R"({ "assets": ".", "steps": [ { "load": "Deep" }, { "set": "/A:Text.text", "value": )" +
                                  Nested(kDeep) + " } ] }",
         "values nested more than 512 deep"},
        {"a scene it loads", R"({ "assets": ".", "steps": [ { "load": "Deep" } ] })", "Deep.json: $: values nested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("s.json", c.script);
        ScenarioOptions opt;
        opt.scriptPath = (dir / "s.json").string();
        // Keeping the store inside the temporary folder lets TearDown remove it with the rest.
        opt.storePath = (dir / "store.db").string();
        ScenarioResult r = ScenarioRunner::RunFile(opt);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.reason));
        // A script error is not a failed check, so both counts stay at zero while the exit code is
        // 2.
        EXPECT_THAT(r.output, HasSubstr("0 passed, 0 failed"));
    }
}

}  // namespace
