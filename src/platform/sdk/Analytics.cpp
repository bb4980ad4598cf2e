// Analytics simulator: the event list and the JSON-lines event file.
#include "platform/sdk/Analytics.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/sdk/Sdk.h"

namespace kx {
namespace {
// Keeps progression events in one process-wide state behind a mutex and, when a path is set, also
// appends each one there as a JSON line. ProgressionEvent first enters the call in the record Sdk
// keeps, before taking the lock here. The file is written under that same lock, so its lines
// follow the order of the list. Readers get copies, which stay valid while other threads add
// events.
struct AnalyticsState {
    std::mutex mutex;
    std::vector<Analytics::Event> events;
    std::filesystem::path file;
    bool warned = false;  // one line about an unwritable file, not one per event
};
AnalyticsState& state() {
    static AnalyticsState s;
    return s;
}
}  // namespace

std::string Analytics::StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: break;
    }
    return "Fail";
}

void Analytics::Initialize() { Sdk::Record("analytics.initialize"); }

void Analytics::ProgressionEvent(ProgressionStatus status, const std::string& name) {
    Sdk::Record("analytics.progression " + StatusName(status) + " " + name);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.events.push_back({status, name});
    // The cut goes below the limit of 10000: at 10001 events the oldest 1001 go and 9000 stay, so
    // the vector is shifted about once per thousand events.
    if (s.events.size() > Sdk::kMaxRecordedCalls)  // the file keeps them all; memory the latest
        s.events.erase(s.events.begin(), s.events.begin() + (s.events.size() - Sdk::kMaxRecordedCalls * 9 / 10));
    if (s.file.empty()) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    nlohmann::json line = {{"event", "progression"}, {"status", StatusName(status)}, {"name", name}, {"time_ms", ms}};
    std::ofstream out(s.file, std::ios::app | std::ios::binary);
    // The replace handler swaps invalid UTF-8 in a name for U+FFFD; the default one would throw
    // after the event was already stored.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out && !s.warned) {
        s.warned = true;
        std::fprintf(stderr, "analytics: cannot append to %s\n", s.file.string().c_str());
    }
}

void Analytics::SetEventFile(std::filesystem::path path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file = std::move(path);
    // A new path gets its own warning if it cannot be written.
    s.warned = false;
}

std::filesystem::path Analytics::eventFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.file;
}

std::vector<Analytics::Event> Analytics::Events() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.events;
}

std::vector<std::string> Analytics::StartEvents() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> out;
    for (auto& e : s.events)
        if (e.status == ProgressionStatus::Start) out.push_back(e.name);
    return out;
}

void Analytics::Reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The event file stays set, so later events still append to it.
    s.events.clear();
}

}  // namespace kx
