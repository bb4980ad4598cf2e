// The shop's daily bonus: a completed rewarded video pays a stated number of coins, once per
// calendar day (local time, stored), and the panel says when the next one is available.
#pragma once
#include <string>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class KX_DailyBonus : public kx::Behaviour {
public:
    int Coins = 250;                  // what one bonus pays
    kx::Ref<kx::Text> statusText;     // what the bonus gives, or when the next one comes
    kx::Ref<kx::Button> watchButton;  // not interactable once today's bonus is collected
    static int DayOverride;           // tests: today's day number when >= 0, else the clock's

    static constexpr const char* RewardString = "DailyBonus";
    static constexpr const char* DayKey = "DailyBonusDay";  // day number of the last bonus paid

    void OnEnable() override;
    void OnDisable() override;

    void Watch();            // the panel's button: asks for the video
    void Refresh();          // the text and the button for the current day
    bool available() const;  // today's bonus is still to be collected

    // Local calendar day as days since 1970-01-01 (or DayOverride).
    static int Today();
    static int SecondsToNextDay();
    // What the video pays: the coins and the day, together; nothing when that day was paid.
    static void Grant(int day, int coins);

    static void Reflect(kx::TypeBuilder<KX_DailyBonus>& t);
};
