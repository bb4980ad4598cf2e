// The player's profile: a process-wide singleton whose properties read and write the persistent
// key-value store directly (no cache, no save step), plus the in-memory current levels.
#pragma once
#include "platform/core/Notification.h"

class KX_SaveData {
public:
    // The singleton, created on first use with every current level at 1.
    static KX_SaveData& Instance();

    // Raised after every write of Coins / Gems (also when the value is unchanged).
    static kx::Notification<> allCashUpdate;
    static kx::Notification<> allGemsUpdate;

    // The level each environment's next gameplay scene activates (0-based index); not stored.
    int CurrentLevel = 1;
    int CurrentLevelSnow = 1;
    int CurrentLevelDesert = 1;
    // The level grid a hunt's way back opens (1 normal, 2 snow, 3 desert; 0: the mode panel), set
    // when the player leaves a hunt for level selection and used up when that screen opens.
    int ReturnToGrid = 0;

    // Stored properties (key, default): "coins" 0, "gems" 0, "selectedPlayer" 0, "Level" 1,
    // "levelSnow" 1, "levelDesert" 1; the three mode properties share "playMode" (default 1).
    int Coins() const;
    void SetCoins(int v);
    int Gems() const;
    void SetGems(int v);
    // Earnings: the balance grows by amount (a negative amount adds nothing) and stops at the
    // int32 maximum instead of wrapping. One write each, as SetCoins / SetGems.
    void AddCoins(int amount);
    void AddGems(int amount);
    // a + b within [INT32_MIN, INT32_MAX].
    static int SaturatingAdd(int a, int b);
    int finalPlayer() const;
    void SetFinalPlayer(int v);
    int Level() const;
    void SetLevel(int v);
    int levelSnow() const;
    void SetLevelSnow(int v);
    int levelDesert() const;
    void SetLevelDesert(int v);
    int ModeID() const;
    void SetModeID(int v);
    int ModeIDSnow() const;
    void SetModeIDSnow(int v);
    int ModeIDDesert() const;
    void SetModeIDDesert(int v);

    // Asks the interstitial scheduler for an ad; nothing when it does not exist.
    void showAd();

    // Tests: forgets the singleton so the next Instance() starts fresh (as a new run would).
    static void ResetForTests();

    KX_SaveData(const KX_SaveData&) = delete;
    KX_SaveData& operator=(const KX_SaveData&) = delete;

private:
    KX_SaveData() = default;
    static KX_SaveData* instance;
};
