// VexaAds: the second network's two placements, their loaded flags and reloads.
#include "ads/VexaAds.h"

#include "ads/AdCalls.h"
#include "platform/core/Log.h"

using namespace kx;

kx::Ref<VexaAds> VexaAds::instance;

namespace {
const char* BoolText(bool b) {
    return b ? "True" : "False";
}
}  // namespace

bool VexaAds::IsValidSDK() {
    return AdCalls::IsValidSDK();
}

void VexaAds::Start() {
    if (!instance)
        instance = this;
    else
        SceneObject::Destroy(gameObject());  // the first service of the run stays
    SceneObject::DontDestroyOnLoad(gameObject());
    if (!IsValidSDK()) return;
    _adUnitIdInterstitial = "Interstitial_Android";
    _adUnitIdRewarded = "Rewarded_Android";
    Ads2::Initialize(VexaIdAndroid, TestAds);
    // Nothing else issues a first load (later loads follow a failed show or a completed
    // rewarded video), so without these the flags could never become true. A copy that is
    // removing itself does not load: a newer load of a placement takes over the pending one,
    // and its result would go to the copy instead of the service that stays.
    if (instance != this) return;
    Ads2::Load(*_adUnitIdInterstitial, this);
    Ads2::Load(*_adUnitIdRewarded, this);
}

void VexaAds::ShowVexaAd() {
    if (_adUnitIdInterstitial) Ads2::Show(*_adUnitIdInterstitial, this);
}

void VexaAds::ShowRewardedVexa() {
    if (_adUnitIdRewarded) Ads2::Show(*_adUnitIdRewarded, this);
}

void VexaAds::OnAdLoaded(const std::string& placement) {
    if (IsRewarded(placement)) {
        vexarewardedloaded = true;
        Log::line(std::string("Rewarded Vexa Loaded ") + BoolText(vexarewardedloaded));
    }
    if (IsInterstitial(placement)) {
        vexainterstitialLoaded = true;
        Log::line(std::string("Inters Vexa Loaded ") + BoolText(vexainterstitialLoaded));
    }
}

void VexaAds::OnAdFailedToLoad(const std::string& placement, Ads2::LoadError, const std::string&) {
    if (IsRewarded(placement)) {
        vexarewardedloaded = false;
        Log::line(std::string("Rewarded Vexa failed to Load ") + BoolText(vexarewardedloaded));
    }
    if (IsInterstitial(placement)) {
        vexainterstitialLoaded = false;
        Log::line(std::string("Inters Vexa Loaded ") + BoolText(vexainterstitialLoaded));
    }
}

void VexaAds::OnShowFailure(const std::string& placement, Ads2::ShowError, const std::string&) {
    if (IsRewarded(placement)) Ads2::Load(*_adUnitIdRewarded, this);
    if (IsInterstitial(placement)) Ads2::Load(*_adUnitIdInterstitial, this);
}

void VexaAds::OnShowStart(const std::string&) {}

void VexaAds::OnShowClick(const std::string&) {}

void VexaAds::OnShowComplete(const std::string& placement, Ads2::CompletionState state) {
    if (!IsRewarded(placement) || state != Ads2::CompletionState::Completed) return;
    if (AdCalls::instance)
        AdCalls::instance->RewardUser();
    else
        Log::line("Vexa reward: no AdCalls to deliver the reward");
    Ads2::Load(*_adUnitIdRewarded, this);
}

void VexaAds::Reflect(TypeBuilder<VexaAds>& t) {
    t.field("VexaIdAndroid", &VexaAds::VexaIdAndroid)
        .field("_adUnitIdInterstitial", &VexaAds::_adUnitIdInterstitial)
        .field("_adUnitIdRewarded", &VexaAds::_adUnitIdRewarded)
        .field("vexarewardedloaded", &VexaAds::vexarewardedloaded)
        .field("vexainterstitialLoaded", &VexaAds::vexainterstitialLoaded)
        .field("TestAds", &VexaAds::TestAds)
        .method("ShowVexaAd", &VexaAds::ShowVexaAd)
        .method("ShowRewardedVexa", &VexaAds::ShowRewardedVexa)
        .staticField("instance", &VexaAds::instance);
}
KX_REGISTER(VexaAds, kx::Behaviour)
