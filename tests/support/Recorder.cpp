// Test-only behaviours: the shared log, hooks and sequences of Recorder.
#include "support/Recorder.h"

#include <algorithm>

using namespace kx;

// Keeps one log for all recorders and runs a callback when a line matches its key exactly. Lines
// and Hooks each hold a function-local static, so their contents carry over from one use to the
// next until Reset. The lifecycle overrides and the coroutines all log through Note.
std::vector<std::string>& Recorder::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

std::map<std::string, std::function<void(Recorder&)>>& Recorder::Hooks() {
    static std::map<std::string, std::function<void(Recorder&)>> hooks;
    return hooks;
}

void Recorder::Reset() {
    Lines().clear();
    Hooks().clear();
}

std::vector<std::string> Recorder::Matching(const std::string& part) {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (part.empty() || l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

std::vector<std::string> Recorder::Lifecycle() {
    std::vector<std::string> out;
    for (auto& l : Lines()) {
        // The last dot is used, so an object named "a.b" still has its "a.b.Update" line dropped.
        // "X.wait 0.500000" yields "500000" and is kept.
        auto dot = l.rfind('.');
        std::string m = dot == std::string::npos ? l : l.substr(dot + 1);
        if (m == "FixedUpdate" || m == "Update" || m == "LateUpdate" || m == "OnGUI") continue;
        out.push_back(l);
    }
    return out;
}

void Recorder::Note(const std::string& what) {
    // A recorder without an object logs under "?", as in "?.Awake".
    std::string line = (gameObject() ? gameObject()->name() : std::string("?")) + "." + what;
    // Logged before the hook lookup, so a hook sees its own line, and lines it causes come after.
    Lines().push_back(line);
    auto it = Hooks().find(line);
    if (it != Hooks().end()) {
        auto fn = it->second;  // the hook may replace itself
        fn(*this);
    }
}

Co Recorder::WaitSeconds(float s) {
    // std::to_string prints six decimals: 0.5 logs "wait 0.500000".
    Note("wait " + std::to_string(s));
    co_await wait_seconds(s);
    Note("resumed");
}

Co Recorder::WaitFrames(int n) {
    // Numbering starts at 1, and n of zero or less logs nothing.
    for (int i = 0; i < n; ++i) {
        co_await next_frame();
        Note("frame " + std::to_string(i + 1));
    }
}

Co Recorder::WaitFlag(const bool* flag) {
    // The pointer is read at each check, so the bool must outlive the wait.
    co_await wait_until([flag] { return *flag; });
    Note("flag");
}

Co Recorder::WaitLoad(std::shared_ptr<AsyncOperation> op) {
    co_await wait_for(op);
    Note("loaded");
}

Co Recorder::Inner() {
    Note("inner start");
    co_await wait_seconds(0.1f);
    Note("inner end");
}

Co Recorder::Outer() {
    Note("outer start");
    co_await Inner();
    Note("outer end");
}

void Recorder::Reflect(TypeBuilder<Recorder>& t) {
    // Add is overloaded, so each registration needs a cast to pick its signature.
    t.field("other", &Recorder::other)
        .field("peer", &Recorder::peer)
        .field("place", &Recorder::place)
        .field("items", &Recorder::items)
        .field("onFire", &Recorder::onFire)
        .field("counter", &Recorder::counter)
        .field("amount", &Recorder::amount)
        .field("label", &Recorder::label)
        .method("Tick", &Recorder::Tick)
        .method("Bump", &Recorder::Bump)
        .method("Add", static_cast<void (Recorder::*)(int)>(&Recorder::Add))
        .method("Add", static_cast<int (Recorder::*)(int, int)>(&Recorder::Add))
        .method("Greet", &Recorder::Greet)
        .method("Near", &Recorder::Near)
        .method("NameOf", &Recorder::NameOf)
        .method("Fire", &Recorder::Fire);
}

KX_REGISTER(Recorder, kx::Behaviour)
KX_REGISTER(Quiet, kx::Behaviour)
