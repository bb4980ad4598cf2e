// Daily bonus of the shop. The promise made when the video starts holds the day and the amount,
// so a video that completes after midnight or after the shop was closed pays that day's bonus once.
#include "menus/KX_DailyBonus.h"

#include <ctime>

#include "ads/AdCalls.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "profile/KX_SaveData.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

int KX_DailyBonus::DayOverride = -1;

namespace {
Ref<KX_DailyBonus> live;  // the panel that is up, to refresh after a grant

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

bool LocalNow(std::tm& out) {
    std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}
}  // namespace

int KX_DailyBonus::Today() {
    if (DayOverride >= 0) return DayOverride;
    std::tm t{};
    if (!LocalNow(t)) return 0;
    return DaysFromCivil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1),
                         static_cast<unsigned>(t.tm_mday));
}

int KX_DailyBonus::SecondsToNextDay() {
    std::tm t{};
    if (!LocalNow(t)) return 0;
    return 24 * 3600 - (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec);
}

void KX_DailyBonus::OnEnable() {
    live = this;
    Refresh();
    InvokeRepeating("Refresh", 1, 1);  // the countdown to the next bonus
}

void KX_DailyBonus::OnDisable() {
    CancelInvoke("Refresh");
    if (live.get() == this) live = nullptr;
}

bool KX_DailyBonus::available() const {
    // Any other day than the paid one: a clock set back must not lock the bonus out for days.
    auto& store = KeyValueStore::Current();
    return !store.HasKey(DayKey) || store.GetInt(DayKey, -1) != Today();
}

void KX_DailyBonus::Refresh() {
    const bool open = available();
    if (watchButton) watchButton->interactable = open;
    if (!statusText) return;
    if (open) {
        statusText->text = "Watch a video for " + std::to_string(Coins) + " coins";
        return;
    }
    int minutes = (SecondsToNextDay() + 59) / 60;
    statusText->text =
        "Next bonus in " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

void KX_DailyBonus::Watch() {
    KX_SoundManager::PlayClick();
    if (!available()) {
        Log::line("KX_DailyBonus: today's bonus is already collected");
        return;
    }
    if (!AdCalls::instance) {
        Log::line("KX_DailyBonus: no ads service, no video to watch");
        return;
    }
    int day = Today(), coins = Coins;
    AdCalls::instance->RewardVideo(RewardString, [day, coins] { Grant(day, coins); });
}

void KX_DailyBonus::Grant(int day, int coins) {
    auto& store = KeyValueStore::Current();
    if (store.HasKey(DayKey) && store.GetInt(DayKey, -1) == day) {
        Log::line("KX_DailyBonus: the bonus of day " + std::to_string(day) + " was already paid");
        return;
    }
    {
        // The coins and the day land together: a crash must not pay twice or lose the bonus.
        auto tx = store.Begin();
        KX_SaveData::Instance().AddCoins(coins);
        store.SetInt(DayKey, day);
        tx.Commit();
    }
    Log::line("KX_DailyBonus: paid " + std::to_string(coins) + " coins");
    if (live) live->Refresh();
}

void KX_DailyBonus::Reflect(TypeBuilder<KX_DailyBonus>& t) {
    t.field("Coins", &KX_DailyBonus::Coins)
        .field("statusText", &KX_DailyBonus::statusText)
        .field("watchButton", &KX_DailyBonus::watchButton)
        .method("Watch", &KX_DailyBonus::Watch)
        .method("Refresh", &KX_DailyBonus::Refresh)
        .method("available", &KX_DailyBonus::available)
        .staticField("DayOverride", &KX_DailyBonus::DayOverride);
}
KX_REGISTER(KX_DailyBonus, kx::Behaviour)
