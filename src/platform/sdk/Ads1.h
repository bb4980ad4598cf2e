// The first ad network's simulated SDK: initialization, the main-thread executor, the records its
// ad objects are built from, and the event handling behind the runner's "ads1.*" steps.
// Events (initialization complete, load results, reward, close) arrive on the SDK's own thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx {

class Ads1Ad;
class SdkThread;

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner size: the standard banner, the full-width smart banner or a custom size.
class AdSize {
public:
    enum class Kind { Banner, SmartBanner, Custom };
    static AdSize Banner() { return AdSize(Kind::Banner, 320, 50); }
    static AdSize SmartBanner() { return AdSize(Kind::SmartBanner, -1, 50); }  // width -1: full width
    AdSize(int width, int height) : AdSize(Kind::Custom, width, height) {}

    Kind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // "Banner", "SmartBanner" or "WxH", as the call record spells it.
    std::string spelling() const;

private:
    AdSize(Kind kind, int width, int height) : kind_(kind), width_(width), height_(height) {}
    Kind kind_;
    int width_;
    int height_;
};

// The (empty) ad request every load takes.
struct AdRequest {};

class Ads1 {
public:
    // A banner as the front end draws it.
    struct BannerState {
        std::string slot;
        std::string adUnitId;
        AdSize size = AdSize::Banner();
        AdPosition position = AdPosition::Bottom;
        bool visible = false;  // loaded and not hidden
    };

    // Starts the SDK. onComplete runs on the SDK thread: in auto mode after a short delay, in
    // manual mode when "ads1.init_complete" is raised (which completes every waiting call).
    static void Initialize(std::function<void()> onComplete);
    // Queues an action for the main thread; the engine runs it in its next timed-call phase.
    static void MainThreadExecute(std::function<void()> action);

    // The banners that exist now, in creation order.
    static std::vector<BannerState> Banners();

    // Runs one "ads1.*" event (name without the prefix, then its words) on the SDK thread and
    // returns when it has run; false, with a line on stderr, when it cannot be honoured.
    static bool RaiseEvent(const std::string& name, const std::vector<std::string>& args);
    // Forgets every object, pending load, show and initialization; cancels auto-mode timers.
    static void Reset();

    static SdkThread& thread();

    static std::string PositionName(AdPosition position);

private:
    friend class BannerView;
    friend class FullScreenAd;

    static void Register(const std::shared_ptr<Ads1Ad>& ad);
    // The game's handle goes away: no handler of it runs after this returns.
    static void Release(const std::shared_ptr<Ads1Ad>& ad);
    static void Load(const std::shared_ptr<Ads1Ad>& ad);
    static void Show(const std::shared_ptr<Ads1Ad>& ad);
    static void Hide(const std::shared_ptr<Ads1Ad>& ad);
    static void Destroy(const std::shared_ptr<Ads1Ad>& ad);
    static bool IsLoaded(const std::shared_ptr<Ads1Ad>& ad);
    static bool IsVisible(const std::shared_ptr<Ads1Ad>& ad);
};

}  // namespace kx
