// Log sinks and the capture buffer.
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace kx {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<std::string> captured;
    bool toStderr = true;
    bool capture = true;
    int nextId = 1;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::line(std::string_view text) {
    auto& s = state();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.capture) {
            s.captured.emplace_back(text);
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
    std::string copy(text);
    for (auto& [id, sink] : sinks) sink(copy);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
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
