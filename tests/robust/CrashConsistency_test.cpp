// The game killed with SIGKILL at random moments of a session that earns and buys: every restart
// finds a whole profile. The endless autoplay logs the profile after each frame in which it
// changed (its store writes had returned, so the line shows what is on disk); the test checks
// that each step between those lines, and from the last line to what the store holds after the
// kill, is one the game can make: a purchase takes exactly the item's price with the item, a
// reward adds a level's coins (and unlocks with them), nothing owned or earned goes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "menus/KX_Customization.h"
#include "platform/store/KeyValueStore.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using kxtest::ChildProcess;

namespace {

struct Profile {
    int coins = 0;
    int gems = 0;
    int levels[3] = {1, 1, 1};  // forest, snow, desert: the highest open level
    std::set<std::string> owned;
    std::string Describe() const {
        std::ostringstream s;
        s << "coins=" << coins << " gems=" << gems << " levels=" << levels[0] << "," << levels[1] << ","
          << levels[2] << " owned=";
        for (auto& o : owned) s << o << " ";
        return s.str();
    }
};

bool IsOwnedKey(const std::string& key) {
    return key.find("Purchased") != std::string::npos || key.rfind("UnlockedPlayer", 0) == 0;
}

// "autoplay: profile coins=300 gems=7 levels=4,1,1 owned=UnlockedPlayer1,colorPurchased11"
bool ParseLedger(const std::string& line, Profile& p) {
    const std::string head = "autoplay: profile ";
    if (line.rfind(head, 0) != 0) return false;
    std::istringstream in(line.substr(head.size()));
    std::string word;
    p = Profile{};
    while (in >> word) {
        auto eq = word.find('=');
        std::string k = word.substr(0, eq), v = word.substr(eq + 1);
        if (k == "coins") p.coins = std::stoi(v);
        if (k == "gems") p.gems = std::stoi(v);
        if (k == "levels") std::sscanf(v.c_str(), "%d,%d,%d", &p.levels[0], &p.levels[1], &p.levels[2]);
        if (k == "owned") {
            std::istringstream items(v);
            for (std::string item; std::getline(items, item, ',');)
                if (!item.empty()) p.owned.insert(item);
        }
    }
    return true;
}

// The profile as a fresh start of the game finds it in the store file.
Profile ReadStore(const std::string& path, std::string* log) {
    auto kv = kx::KeyValueStore::Open(path);
    Profile p;
    if (!kv) {
        *log += "the store could not be opened\n";
        return p;
    }
    p.coins = kv->GetInt("coins", 0);
    p.gems = kv->GetInt("gems", 0);
    p.levels[0] = kv->GetInt("Level", 1);
    p.levels[1] = kv->GetInt("levelSnow", 1);
    p.levels[2] = kv->GetInt("levelDesert", 1);
    for (const std::string& k : kv->Keys()) {
        if (!IsOwnedKey(k)) continue;
        bool weapon = k.rfind("UnlockedPlayer", 0) == 0;
        if (weapon ? kv->GetString(k) == "Purchased" : kv->GetInt(k) == 2) p.owned.insert(k);
    }
    return p;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// Every component of the given type in a scene file.
void FindComponents(const nlohmann::json& objects, const std::string& type,
                    std::vector<nlohmann::json>& out) {
    for (auto& o : objects) {
        for (auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == type) out.push_back(c.value("fields", nlohmann::json::object()));
        FindComponents(o.value("children", nlohmann::json::array()), type, out);
    }
}

// What the game's content says things cost and pay.
struct Prices {
    std::map<std::string, int> weapons;  // "UnlockedPlayer1" -> coins
    std::set<int> rewards;               // every level's coin reward (the doubled reward pays it again)

    static Prices FromAssets(const fs::path& assets) {
        Prices p;
        std::vector<nlohmann::json> sel;
        FindComponents(ReadJson(assets / "scenes/KX_PlayerSelection.json")["objects"], "KX_PlayerSelection",
                       sel);
        for (auto& s : sel)
            for (auto& pl : s["Players"])
                p.weapons["UnlockedPlayer" + std::to_string(pl.value("playerID", -1))] =
                    pl.value("CoinsPrice", 0);
        for (const char* scene : {"KX_Gameplay", "KX_Gameplay_Snow", "KX_Gameplay_Desert"}) {
            std::vector<nlohmann::json> ctl;
            FindComponents(ReadJson(assets / "scenes" / (std::string(scene) + ".json"))["objects"],
                           "KX_GameController", ctl);
            for (auto& c : ctl)
                for (auto& l : c["levels"])
                    if (l.value("isRewardBase", false) && l.value("coinReward", 0) > 0)
                        p.rewards.insert(l["coinReward"].get<int>());
        }
        return p;
    }
    int PriceOf(const std::string& key) const {
        if (key.rfind("UnlockedPlayer", 0) == 0) {
            auto it = weapons.find(key);
            return it == weapons.end() ? -1 : it->second;
        }
        return KX_Customization::ItemPrice;
    }
};

struct Tally {
    int purchases = 0;
    int rewards = 0;
    long earned = 0;
};

// "" when `b` can follow `a` in one frame of the game; otherwise what is wrong.
std::string CheckStep(const Profile& a, const Profile& b, const Prices& prices, Tally& t) {
    std::ostringstream err;
    for (auto& o : a.owned)
        if (!b.owned.count(o)) err << "owned item " << o << " was lost; ";
    for (int i = 0; i < 3; ++i)
        if (b.levels[i] < a.levels[i]) err << "level counter " << i << " went back; ";
    if (b.gems < a.gems) err << "gems went back; ";
    int spent = 0;
    std::vector<std::string> bought;
    for (auto& o : b.owned)
        if (!a.owned.count(o)) {
            bought.push_back(o);
            int price = prices.PriceOf(o);
            if (price <= 0) err << o << " has no price; ";
            spent += price;
        }
    int d = b.coins - a.coins;
    bool unlocked = false;
    for (int i = 0; i < 3; ++i) unlocked = unlocked || b.levels[i] > a.levels[i];
    if (!bought.empty()) {
        if (d != -spent)
            err << "bought " << bought.size() << " item(s) for " << spent << " coins but coins changed by "
                << d << "; ";
        if (unlocked || b.gems != a.gems) err << "a purchase came with a reward; ";
        t.purchases += static_cast<int>(bought.size());
    } else if (d < 0) {
        err << d << " coins taken without an item; ";
    } else if (d > 0) {
        if (!prices.rewards.count(d)) err << d << " coins is no level's reward; ";
        ++t.rewards;
        t.earned += d;
    } else if (unlocked) {
        err << "a level opened without its reward; ";
    } else if (b.gems != a.gems) {
        err << "gems came without the coins of their reward; ";
    }
    std::string e = err.str();
    if (!e.empty()) e += "(" + a.Describe() + "-> " + b.Describe() + ")";
    return e;
}

// The game in a child process: no display, no sound device, the profile in `store`.
const ChildProcess::EnvChanges kNoDevices = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", std::nullopt}};

std::vector<std::string> GameArgs(long frames, const std::string& store) {
    return {KX_BINARY, "--autoplay", "--headless", "--frames", std::to_string(frames), "--store", store};
}

// Reads a finished or killed run's output: checks every ledger step starting from `from`,
// counts the creatures killed. Returns the last profile the run logged.
Profile CheckRun(const ChildProcess& c, Profile from, const Prices& prices, Tally& t, int& kills, int run) {
    for (const std::string& line : c.lines()) {
        Profile p;
        if (ParseLedger(line, p)) {
            std::string e = CheckStep(from, p, prices, t);
            EXPECT_EQ(e, "") << "run " << run << ", in play";
            from = p;
        }
        // "autoplay: level 3 kill 2": a creature down (its level may not have ended before the kill).
        int level = 0, k = 0;
        if (std::sscanf(line.c_str(), "autoplay: level %d kill %d", &level, &k) == 2) ++kills;
    }
    return from;
}

}  // namespace

// The check itself: states a torn write or a lost commit would leave are refused, the steps the
// game makes are accepted.
TEST(CrashConsistency, TheStepCheckTellsWholeStepsFromTornOnes) {
    Prices prices;
    prices.weapons = {{"UnlockedPlayer1", 400}};
    prices.rewards = {100, 150};
    Profile start;
    start.coins = 500;
    start.levels[0] = 2;
    start.owned = {"colorPurchased11"};
    auto with = [&](auto change) {
        Profile p = start;
        change(p);
        return p;
    };
    struct Case {
        const char* what;
        Profile next;
        bool legal;
    };
    const Case cases[] = {
        {"nothing changed", start, true},
        {"a weapon bought", with([](Profile& p) {
             p.coins -= 400;
             p.owned.insert("UnlockedPlayer1");
         }),
         true},
        {"an item bought", with([](Profile& p) {
             p.coins -= KX_Customization::ItemPrice;
             p.owned.insert("tyrePurchased12");
         }),
         true},
        {"a level won", with([](Profile& p) {
             p.coins += 150;
             p.levels[0] = 3;
         }),
         true},
        {"a reward doubled", with([](Profile& p) {
             p.coins += 100;
             p.gems += 2;
         }),
         true},
        {"coins taken, no item", with([](Profile& p) { p.coins -= 400; }), false},
        {"item without its coins", with([](Profile& p) { p.owned.insert("UnlockedPlayer1"); }), false},
        {"a wrong price", with([](Profile& p) {
             p.coins -= 300;
             p.owned.insert("UnlockedPlayer1");
         }),
         false},
        {"an owned item lost", with([](Profile& p) { p.owned.clear(); }), false},
        {"a reward lost (coins back)", with([](Profile& p) { p.coins -= 150; }), false},
        {"a level opened without its reward", with([](Profile& p) { p.levels[0] = 3; }), false},
        {"a level closed again", with([](Profile& p) { p.levels[0] = 1; }), false},
        {"gems without coins", with([](Profile& p) { p.gems += 2; }), false},
        {"coins from nowhere", with([](Profile& p) { p.coins += 37; }), false},
    };
    for (const Case& c : cases) {
        Tally t;
        EXPECT_EQ(CheckStep(start, c.next, prices, t).empty(), c.legal) << c.what;
    }
}

TEST(CrashConsistency, KilledAtRandomMomentsTheProfileStaysWhole) {
    fs::path dir = fs::temp_directory_path() / ("kxhunt-crash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string store = (dir / "profile.db").string();
    Prices prices = Prices::FromAssets(KX_DEFAULT_ASSETS);
    ASSERT_FALSE(prices.weapons.empty());
    ASSERT_FALSE(prices.rewards.empty());

    unsigned seed = 12;
    if (const char* s = std::getenv("KX_CRASH_SEED")) seed = static_cast<unsigned>(std::stoul(s));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> early(0.2, 1.5), inHunt(0.0, 1.0), nearBuy(0.0, 0.003);

    Profile disk;  // a fresh profile
    Tally t;
    int kills = 0, sigkills = 0, run = 0;
    constexpr double kSessionLimit = 240;  // wall-time seconds, inside the test timeout; a quiet plain build needs about 40
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Until 20 SIGKILLs have landed in a session of at least 20 kills and a few purchases (or the
    // time limit: a sanitizer build on a busy machine plays a hunt several times slower;
    // a waited-for moment that does not come within 2.5 s is a moment like any other). Restarts
    // cost time in slow (sanitizer) builds: when the session is still short of kills or purchases
    // by the 20th run, that run goes on until they are reached before it is killed.
    while ((sigkills < 20 || kills < 20 || t.purchases < 3) && elapsed() < kSessionLimit - 5) {
        ChildProcess c;
        ASSERT_TRUE(c.Start(GameArgs(100000000, store), kNoDevices));
        // Three kinds of moment in turn: anywhere in the run, during a hunt, just as a purchase
        // is made (a few milliseconds after the autoplay says it is buying).
        std::string when;
        bool shortOfPlay = kills < 20 || t.purchases < 3;
        switch (sigkills >= 19 && shortOfPlay ? 3 : run % 3) {
            case 0: {
                double s = early(rng);
                c.ReadFor(s);
                when = "after " + std::to_string(s) + " s";
                break;
            }
            case 1: {
                c.WaitForLine([](const std::string& l) { return l.rfind("autoplay: KX_Gameplay", 0) == 0; },
                              2.5);
                double s = inHunt(rng);
                c.ReadFor(s);
                when = std::to_string(s) + " s into a hunt";
                break;
            }
            case 3: {
                int k = kills, bought = t.purchases;
                c.WaitForLine(
                    [&](const std::string& l) {
                        int level = 0, n = 0;
                        if (std::sscanf(l.c_str(), "autoplay: level %d kill %d", &level, &n) == 2) ++k;
                        if (l.rfind("autoplay: buying", 0) == 0) ++bought;
                        return k >= 20 && bought >= 3;
                    },
                    std::max(1.0, kSessionLimit - elapsed()));
                c.ReadFor(inHunt(rng) / 10);
                when = "once the session had its kills and purchases";
                break;
            }
            default: {
                bool buying = c.WaitForLine(
                    [](const std::string& l) { return l.rfind("autoplay: buying", 0) == 0; }, 2.5);
                double s = nearBuy(rng);
                std::this_thread::sleep_for(std::chrono::duration<double>(s));
                when = buying ? std::to_string(s * 1000) + " ms after a purchase began"
                              : "when no purchase came";
                break;
            }
        }
        ASSERT_TRUE(c.running()) << "run " << run << " ended by itself:\n" << c.output();
        c.Kill(SIGKILL);
        bool timedOut = false;
        int status = c.Wait(10, &timedOut);
        ASSERT_FALSE(timedOut);
        ASSERT_EQ(status, 128 + SIGKILL) << c.output();
        ++sigkills;

        Profile last = CheckRun(c, disk, prices, t, kills, run);
        std::string log;
        disk = ReadStore(store, &log);
        ASSERT_EQ(log, "");
        EXPECT_EQ(CheckStep(last, disk, prices, t), "")
            << "run " << run << ", killed " << when << ": the restart finds a profile the game never had";
        for (auto& e : fs::directory_iterator(dir))
            ASSERT_EQ(e.path().filename().string().find("corrupt"), std::string::npos)
                << "the store was unreadable after the kill in run " << run << " (" << when << ")";
        if (HasFailure()) break;
        ++run;
    }
    EXPECT_GE(sigkills, 20);
    EXPECT_GE(kills, 20) << "the session earned too little to prove much";
    EXPECT_GE(t.purchases, 3);
    EXPECT_GE(t.rewards, 5);

    // After all that, the game starts and plays on from the same profile.
    ChildProcess c;
    ASSERT_TRUE(c.Start(GameArgs(1500, store), kNoDevices));
    bool timedOut = false;
    int status = c.Wait(15, &timedOut);
    ASSERT_FALSE(timedOut);
    // 0, or 1 when the highest open level is longer than the 30 s of game time: an orderly end
    // either way, with the closing line and nothing the autoplay got stuck on.
    EXPECT_TRUE(status == 0 || status == 1) << c.output();
    EXPECT_NE(c.output().find("autoplay endless: 1500 frames"), std::string::npos) << c.output();
    EXPECT_EQ(c.output().find("; stopped: "), std::string::npos) << c.output();
    Profile last = CheckRun(c, disk, prices, t, kills, run);
    std::string log;
    disk = ReadStore(store, &log);
    EXPECT_EQ(CheckStep(last, disk, prices, t), "");
    // The whole session's books: what was earned, less the price of everything owned.
    int spent = 0;
    for (auto& o : disk.owned) spent += prices.PriceOf(o);
    EXPECT_EQ(disk.coins, t.earned - spent) << disk.Describe();
    std::printf("[ crash runs ] seed %u: %d SIGKILLs, %d kills, %d purchases, %d rewards, %.1f s; %s\n", seed,
                sigkills, kills, t.purchases, t.rewards, elapsed(), disk.Describe().c_str());
    fs::remove_all(dir);
}
