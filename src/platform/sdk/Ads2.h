// The second video-ad network's simulated SDK: initialization, loads and shows of placements by
// name, with listener objects. The SDK works on its own thread and, like the real one, hands every
// listener call to the main thread (kx::MainThreadQueue::main()), so the game's listeners run in
// the engine's timed-call phase and may touch scene objects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

class SdkThread;

class Ads2 {
public:
    enum class CompletionState { Completed, Skipped, Unknown };
    enum class InitError { Unknown, Internal, InvalidArgument };
    enum class LoadError { Unknown, NotInitialized, Internal, InvalidArgument, NoFill, Timeout };
    enum class ShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
                           AlreadyShowing, Internal, Timeout };

    // Base of the listeners: a listener that has gone away is never called (the SDK checks on
    // the main thread, where listeners live and die).
    class Listener {
    public:
        Listener(const Listener&);
        Listener& operator=(const Listener&) { return *this; }
        uint64_t listenerId() const { return id_; }

    protected:
        Listener();
        ~Listener();

    private:
        uint64_t id_;
    };

    class InitListener : public Listener {
    public:
        virtual void OnInitializationComplete() = 0;
        virtual void OnInitializationFailed(InitError error, const std::string& message) = 0;

    protected:
        ~InitListener() = default;
    };

    class LoadListener : public Listener {
    public:
        virtual void OnAdLoaded(const std::string& placement) = 0;
        virtual void OnAdFailedToLoad(const std::string& placement, LoadError error, const std::string& message) = 0;

    protected:
        ~LoadListener() = default;
    };

    class ShowListener : public Listener {
    public:
        virtual void OnShowFailure(const std::string& placement, ShowError error, const std::string& message) = 0;
        virtual void OnShowStart(const std::string& placement) = 0;
        virtual void OnShowClick(const std::string& placement) = 0;
        virtual void OnShowComplete(const std::string& placement, CompletionState state) = 0;

    protected:
        ~ShowListener() = default;
    };

    // Starts the SDK; the listener may be null. Auto mode completes after a short delay; manual
    // mode waits for "ads2.init_complete" or "ads2.init_failed".
    static void Initialize(const std::string& gameId, bool testMode, InitListener* listener = nullptr);
    // Loads a placement. Auto mode: loaded after a short delay. Manual mode: waits for
    // "ads2.loaded P" or "ads2.load_failed P", which end the latest load of P.
    static void Load(const std::string& placementId, LoadListener* listener);
    // Shows a placement. Auto mode: a loaded placement plays (start, then complete; a rewarded
    // placement, one whose name contains "Rewarded", plays as a rewarded video with a countdown)
    // and is used up; anything else fails with NotReady or AlreadyShowing. Manual mode: waits
    // for the "ads2.show_*" events of P, which act on the latest show of P.
    static void Show(const std::string& placementId, ShowListener* listener);

    // True once initialization has completed.
    static bool initialized();

    // Runs one "ads2.*" event (name without the prefix, then its words) on the SDK thread and
    // returns when it has run; false, with a line on stderr, when it cannot be honoured.
    static bool RaiseEvent(const std::string& name, const std::vector<std::string>& args);
    static void Reset();

    static SdkThread& thread();

    static std::string CompletionName(CompletionState state);
};

}  // namespace kx
