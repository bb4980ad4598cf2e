// Log sinks and the capture buffer.
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace kx {
namespace {
// Cleans each log line and delivers it to the capture buffer, stderr and the registered sinks.
// Log::line escapes the text first, then updates the capture and writes to stderr under the mutex,
// and finally calls copies of the sinks with the mutex released. The settings and lists live in
// one LogState shared by the whole process.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<std::string> captured;
    bool toStderr = true;
    bool capture = true;
    int nextId = 1;
};
// A function-local static is built on first use, so logging works even while other static objects
// are being constructed.
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

namespace {
// Length of the UTF-8 sequence starting at text[i] that is a printable character, or 0 for a byte
// that must be escaped (not UTF-8, or a C1 control character U+0080..U+009F).
size_t PrintableSequence(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (n == 2 && c == 0xC2 && b(i + 1) < 0xA0) return 0;                          // C1 controls
    // Rejects overlong forms after E0 and the UTF-16 surrogates U+D800 to U+DFFF after ED.
    if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0))) return 0;
    // Rejects overlong forms after F0 and values above U+10FFFF after F4.
    if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
    return n;
}
}  // namespace

std::string Log::Printable(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), kMaxLineBytes) + 16);
    size_t i = 0;
    while (i < text.size() && out.size() < kMaxLineBytes) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (size_t n = c >= 0x80 ? PrintableSequence(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        static const char* const kHex = "0123456789abcdef";
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        // Only one byte is consumed, so decoding resumes at the next: a cut-off E2 82 becomes
        // \xe2\x82.
        ++i;
    }
    // Counts input bytes not yet read, not escaped output.
    if (i < text.size()) out += " ... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

void Log::line(std::string_view raw) {
    const std::string printable = Printable(raw);
    const std::string_view text = printable;
    auto& s = state();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.capture) {
            s.captured.emplace_back(text);
            // Trimming to 90 percent spares an erase on every line: at 20001 entries the oldest
            // 2001 go and 18000 stay.
            if (s.captured.size() > Log::kMaxCaptured)
                s.captured.erase(s.captured.begin(),
                                 s.captured.begin() + (s.captured.size() - Log::kMaxCaptured * 9 / 10));
        }
        if (s.toStderr) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        }
        sinks = s.sinks;
    }
    // The mutex is not recursive, so calling sinks under it would deadlock one that logs or
    // removes itself. A sink removed meanwhile by another thread may still get this line.
    for (auto& [id, sink] : sinks) sink(printable);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused after removal, so a stale id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::setStderr(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

// Turning capture off keeps the lines already held.
void Log::setCapture(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.capture = on;
}

const std::vector<std::string>& Log::captured() {
    return state().captured;
}

void Log::clearCaptured() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
}

}  // namespace kx
