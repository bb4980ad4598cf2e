// AdCalls: memory gate, network choice with fallback, and the rewarded-video hand-back.
#include "ads/AdCalls.h"

#include <stdexcept>

#include "ads/AdmobAds.h"
#include "ads/RewardPromises.h"
#include "ads/VexaAds.h"
#include "platform/core/Log.h"
#include "platform/system/System.h"

using namespace kx;

kx::Notification<const std::string&> AdCalls::OnRewardCompleted;
kx::Ref<AdCalls> AdCalls::instance;

namespace {

// The operations below treat a missing manager or ad object as a failure of the whole step, the
// way a null reference would end it, and log it under their own prefix.
const char* const kMissingObject = "Object reference not set to an instance of an object";

template <class T>
T& Require(T* p) {
    if (!p) throw std::runtime_error(kMissingObject);
    return *p;
}
template <class T>
T& Require(const Ref<T>& r) {
    return Require(r.get());
}
template <class T>
T& Require(const std::unique_ptr<T>& p) {
    return Require(p.get());
}

}  // namespace

bool AdCalls::IsValidSDK() {
    return SystemInfo::systemMemorySize() >= MemoryGateMB;
}

void AdCalls::Start() {
    if (!instance)
        instance = this;
    else
        SceneObject::Destroy(gameObject());  // the first service of the run stays
    SceneObject::DontDestroyOnLoad(gameObject());
    sdkvalid = IsValidSDK();
}

void AdCalls::Admob_Vexa() {
    Log::line("ADMOB-VEXA");
    if (!sdkvalid) return;
    try {
        // Reading the interstitial's flag needs the manager and the interstitial object; a
        // missing one ends here, before the second network is asked.
        auto& admob = Require(AdmobAds::instance);
        auto& inter = Require(admob.interstitial);
        if (inter.IsLoaded()) {
            inter.Show();
        } else if (Require(VexaAds::instance).vexainterstitialLoaded) {
            VexaAds::instance->ShowVexaAd();
        }
    } catch (const std::exception& e) {
        Log::line(std::string("Exception Catch Admob_Vexa     ") + e.what());
    }
}

void AdCalls::Vexa_Admob() {
    Log::line("ADMOB-VEXA");
    if (sdkvalid) return;  // this variant acts only below the memory gate
    try {
        auto& vexa = Require(VexaAds::instance);
        if (vexa.vexainterstitialLoaded) {
            vexa.ShowVexaAd();
        } else {
            auto& inter = Require(Require(AdmobAds::instance).interstitial);
            if (inter.IsLoaded()) inter.Show();
        }
    } catch (const std::exception& e) {
        Log::line(std::string("Exception Catch Vexa_Admob     ") + e.what());
    }
}

void AdCalls::RequestAdmobInterstitial() {
    if (!AdmobAds::instance) {
        Log::line("RequestAdmobInterstitial: no first-network manager");
        return;
    }
    AdmobAds::instance->RequestInterstitial();
}

void AdCalls::RewardVideo(const std::string& _reward) {
    reward = _reward;
    if (!IsValidSDK()) {
        RewardUser();  // no ads on this device: the reward comes without a video
        return;
    }
    try {
        auto& admob = Require(AdmobAds::instance);
        auto& rewarded = Require(admob.rewardedAd);
        if (rewarded.IsLoaded()) {
            rewarded.Show();  // the reward arrives through the earned-reward handler
        } else {
            auto& vexa = Require(VexaAds::instance);
            if (vexa.vexarewardedloaded) vexa.ShowRewardedVexa();
            admob.CreateAndLoadRewardedAd();
        }
    } catch (const std::exception& e) {
        Log::line(std::string("RewardVideo Catch Exception       ") + e.what());
    }
}

void AdCalls::RewardVideo(const std::string& _reward, std::function<void()> grant) {
    RewardPromises::Instance().Promise(_reward, std::move(grant));  // before: below the gate it pays inside
    RewardVideo(_reward);
}

void AdCalls::RewardUser() {
    if (!RewardPromises::Instance().Fulfil(reward))
        Log::line("AdCalls: " + reward + " completed with nothing promised for it");
    if (!OnRewardCompleted.empty()) OnRewardCompleted.Raise(reward);
}

void AdCalls::Reflect(TypeBuilder<AdCalls>& t) {
    t.field("reward", &AdCalls::reward)
        .field("sdkvalid", &AdCalls::sdkvalid)
        .method("Admob_Vexa", &AdCalls::Admob_Vexa)
        .method("Vexa_Admob", &AdCalls::Vexa_Admob)
        .method("RequestAdmobInterstitial", &AdCalls::RequestAdmobInterstitial)
        .method("RewardVideo", static_cast<void (AdCalls::*)(const std::string&)>(&AdCalls::RewardVideo))
        .method("RewardUser", &AdCalls::RewardUser)
        .staticField("instance", &AdCalls::instance);
}
KX_REGISTER(AdCalls, kx::Behaviour)
