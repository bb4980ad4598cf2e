// The log's capture buffer and sinks.
#include <gtest/gtest.h>

#include "platform/core/Log.h"

TEST(Log, CapturesAndFansOutToSinks) {
    kx::Log::setStderr(false);
    kx::Log::clearCaptured();
    std::vector<std::string> seen;
    int id = kx::Log::addSink([&](const std::string& l) { seen.push_back(l); });
    kx::Log::line("Levels_1");
    kx::Log::removeSink(id);
    kx::Log::line("after");
    EXPECT_EQ(seen, std::vector<std::string>{"Levels_1"});
    EXPECT_EQ(kx::Log::captured(), (std::vector<std::string>{"Levels_1", "after"}));
}

// What a server sends ends up in lines: nothing in it may drive the terminal, split a line or
// flood the output.
TEST(Log, ControlCharactersAreEscapedAndLongLinesCut) {
    using kx::Log;
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text and UTF-8", "Schneehase \xC3\xA4 \xE2\x9C\x93 100%", "Schneehase \xC3\xA4 \xE2\x9C\x93 100%"},
        {"a terminal escape", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"line breaks and tabs", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"NUL and DEL", std::string("x\0y\x7f", 4), "x\\x00y\\x7f"},
        {"a C1 control in UTF-8 (CSI)", "\xC2\x9B" "31m", "\\xc2\\x9b31m"},
        {"bytes that are not UTF-8", "caf\xe9 \xff\xc3", "caf\\xe9 \\xff\\xc3"},
        {"an overlong encoding", "\xC0\xAF", "\\xc0\\xaf"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::Printable(c.in), c.out) << c.what;

    std::string body(6 * 1024 * 1024, 'a');
    std::string line = Log::Printable(body);
    EXPECT_EQ(line, std::string(Log::kMaxLineBytes, 'a') + " ... (" +
                        std::to_string(body.size() - Log::kMaxLineBytes) + " more bytes)");
    // Escapes count towards the cap too: a body of control characters stays as short.
    EXPECT_LE(Log::Printable(std::string(100000, '\x1b')).size(), Log::kMaxLineBytes + 40);

    Log::setStderr(false);
    std::vector<std::string> seen;
    int id = Log::addSink([&](const std::string& l) { seen.push_back(l); });
    Log::line("body: \x1b[31mred");
    Log::removeSink(id);
    EXPECT_EQ(seen, std::vector<std::string>{"body: \\x1b[31mred"});
}
