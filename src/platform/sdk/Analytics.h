// The analytics SDK's simulator: initialization and progression events. Every event is kept for
// the scenario runner and, when an event file is set, appended to it as one JSON line.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kx {

class Analytics {
public:
    enum class ProgressionStatus { Start, Complete, Fail };

    struct Event {
        ProgressionStatus status;
        std::string name;
    };

    static void Initialize();
    static void ProgressionEvent(ProgressionStatus status, const std::string& name);

    // Where events are appended (the game uses a file in its data folder); empty: nowhere.
    static void SetEventFile(std::filesystem::path path);
    static std::filesystem::path eventFile();

    static std::vector<Event> Events();
    // Names of the progression Start events, in order.
    static std::vector<std::string> StartEvents();
    static void Reset();

    static std::string StatusName(ProgressionStatus status);
};

}  // namespace kx
