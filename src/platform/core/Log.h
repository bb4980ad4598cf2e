// The engine's log: plain lines, no level, no timestamp. Every line goes to every sink
// (stderr in the game, a capture buffer in tests and scripts).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    // Writes one line to every sink. Lines often carry what a server sent, so control characters
    // (and bytes that are not UTF-8) are written escaped ("\x1b", "\n"), and a line is cut after
    // kMaxLineBytes with a note of how much was left out.
    static void line(std::string_view text);
    static constexpr size_t kMaxLineBytes = 2048;
    // The line as line() writes it.
    static std::string Printable(std::string_view text);
    // Adds a sink; returns its id for removal.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Turns the stderr sink on or off (on by default).
    static void setStderr(bool on);

    // Captured lines since the last clear, for tests and the scenario runner. Capture is on by
    // default; the game turns it off (nothing reads it there, and a long session would grow it).
    // Even on it keeps only the latest kMaxCaptured lines (older ones go a tenth at a time).
    static constexpr size_t kMaxCaptured = 20000;
    static void setCapture(bool on);
    static const std::vector<std::string>& captured();
    static void clearCaptured();
};

}  // namespace kx
