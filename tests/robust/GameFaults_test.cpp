// The game binary under faults at start-up and in play: a store file that is not a store, asset
// files missing or broken, no display and no sound device. Each case runs kxhunt in a child
// process with a time limit: it must not crash or hang, must say what is wrong, and goes on
// where it can.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/store/KeyValueStore.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using kxtest::ChildProcess;

namespace {

const ChildProcess::EnvChanges kNoDevices = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", std::nullopt}};

struct GameRun {
    int status = -1;
    bool timedOut = false;
    std::string output;
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
    // The first output line holding every one of `parts`, or "".
    std::string LineWith(std::initializer_list<std::string> parts) const {
        std::istringstream in(output);
        for (std::string l; std::getline(in, l);) {
            bool all = true;
            for (auto& p : parts) all = all && l.find(p) != std::string::npos;
            if (all) return l;
        }
        return "";
    }
};

GameRun RunGame(std::vector<std::string> args, double limit,
                const ChildProcess::EnvChanges& env = kNoDevices) {
    args.insert(args.begin(), KX_BINARY);
    ChildProcess c;
    GameRun r;
    if (!c.Start(args, env)) {
        r.output = "could not start " + std::string(KX_BINARY);
        return r;
    }
    r.status = c.Wait(limit, &r.timedOut);
    r.output = c.output();
    return r;
}

class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ = fs::temp_directory_path() /
                ("kxhunt-faults-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// ---- the store file ----

struct BadStore {
    const char* name;
    std::string (*make)(const fs::path& file);  // writes the bad file, returns its bytes
    // SQLite may touch a database's header (its journal mode) before the table shows it is not
    // ours: then the check is that the old data is still in the file moved aside.
    bool database;
};

// The value of "coins" in a foreign database's kv(name, amount) table, or -1.
double ForeignCoins(const fs::path& file) {
    sqlite3* db = nullptr;
    double v = -1;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT amount FROM kv WHERE name = 'coins'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
}

std::string Garbage(const fs::path& file) {
    std::mt19937 rng(5);
    std::string bytes(6000, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    WriteFile(file, bytes);
    return bytes;
}
std::string Text(const fs::path& file) {
    WriteFile(file, "coins=999999\nthis was never a profile\n");
    return ReadFile(file);
}
// A real store cut short in its header, as a disk that lost the file's tail would leave it.
std::string Truncated(const fs::path& file) {
    {
        auto kv = kx::KeyValueStore::Open(file.string());
        kv->SetInt("coins", 777);
        kv->SetString("UnlockedPlayer1", "Purchased");
    }
    fs::resize_file(file, 60);
    return ReadFile(file);
}
// A database, but not ours: a "kv" table of another shape.
std::string ForeignTable(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE kv(name TEXT, amount REAL); INSERT INTO kv VALUES('coins', 5);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    return ReadFile(file);
}

}  // namespace

TEST(GameFaults, AnUnreadableStoreIsMovedAsideAndTheGameStartsFresh) {
    const BadStore cases[] = {{"random bytes", Garbage, false},
                              {"a text file", Text, false},
                              {"a store cut short", Truncated, false},
                              {"another database", ForeignTable, true}};
    for (const BadStore& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path store = dir.path() / "profile.db";
        std::string bad = c.make(store);
        GameRun r = RunGame({"--autoplay", "--headless", "--frames", "2000", "--store", store.string()}, 45);
        ASSERT_FALSE(r.timedOut) << r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        fs::path aside = dir.path() / "profile.db.corrupt-1";
        std::string line =
            r.LineWith({"store: " + store.string() + " is not a readable store", aside.string()});
        EXPECT_NE(line, "") << r.output;
        ASSERT_TRUE(fs::exists(aside));
        if (c.database)
            EXPECT_EQ(ForeignCoins(aside), 5) << "the old database is kept with its data";
        else
            EXPECT_TRUE(ReadFile(aside) == bad) << "the old file is kept as it was";
        // The fresh profile is the one that was played: it started from nothing and earned.
        auto kv = kx::KeyValueStore::Open(store.string());
        ASSERT_NE(kv, nullptr);
        EXPECT_GT(kv->GetInt("coins", 0), 0);
        EXPECT_LT(kv->GetInt("coins", 0), 777);
        EXPECT_GE(kv->GetInt("Level", 1), 2);
        EXPECT_FALSE(kv->HasKey("UnlockedPlayer1"));
        EXPECT_FALSE(fs::exists(dir.path() / "profile.db.corrupt-2")) << "the new store is readable";
    }
}

// ---- asset files ----

namespace {
struct BrokenAsset {
    const char* what;
    const char* file;     // under assets/
    const char* damage;   // "delete", "garbage", "truncate" or "deep"
    const char* named;    // the error line names this
    const char* running;  // the scene that stays
};
}  // namespace

TEST(GameFaults, ABrokenAssetIsNamedAndTheRunningSceneGoesOn) {
    const BrokenAsset cases[] = {
        // The hunt's scene needs it: the level selection stays.
        {"a missing template", "templates/Deer_normal.json", "delete", "templates/Deer_normal.json",
         "KX_LevelSelection"},
        // The showroom's floor: the main menu stays.
        {"a material that is not JSON", "materials/showroom_floor.json", "garbage",
         "materials/showroom_floor", "KX_MainMenu"},
        // The main menu's trees: the splash stays.
        {"a missing mesh", "meshes/oak.json", "delete", "meshes/oak", "KX_Splash"},
        // The level selection itself, cut in half: the showroom stays.
        {"a scene file cut short", "scenes/KX_LevelSelection.json", "truncate",
         "scenes/KX_LevelSelection.json", "KX_PlayerSelection"},
        // A value nested 100,000 deep at the start of the level selection's file.
        {"a value nested 100,000 deep", "scenes/KX_LevelSelection.json", "deep",
         "scenes/KX_LevelSelection.json: $: values nested more than", "KX_PlayerSelection"},
    };
    for (const BrokenAsset& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::path assets = dir.path() / "assets";
        fs::copy(KX_DEFAULT_ASSETS, assets, fs::copy_options::recursive);
        fs::path file = assets / c.file;
        ASSERT_TRUE(fs::exists(file));
        std::string damage = c.damage;
        if (damage == "delete") fs::remove(file);
        if (damage == "garbage") WriteFile(file, "{ \"color\": [1, 0, 0, 1], ");
        if (damage == "truncate") fs::resize_file(file, fs::file_size(file) / 2);
        if (damage == "deep") {
            std::string text = ReadFile(file);
            text.insert(text.find('{') + 1, "\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + ", ");
            WriteFile(file, text);
        }

        GameRun r = RunGame({"--autoplay", "--headless", "--frames", "20000", "--assets", assets.string(),
                             "--store", (dir.path() / "profile.db").string()},
                            45);
        ASSERT_FALSE(r.timedOut) << "the game hung\n" << r.output;
        // The player gives up (exit 1), the process did not crash (no signal) nor call the
        // assets unreadable as a whole (2).
        EXPECT_EQ(r.status, 1) << r.output;
        std::string line =
            r.LineWith({"autoplay: ", c.named, std::string("; ") + c.running + " is still running"});
        EXPECT_NE(line, "") << r.output;
        // The running scene went on after the error: the autoplay waited in it until it gave up.
        EXPECT_TRUE(r.Has("autoplay endless: ")) << r.output;
    }
}

// The first scene itself cannot be read: there is nothing to go on with, and the game says why.
TEST(GameFaults, ABrokenFirstSceneStopsTheGameWithTheReason) {
    TempDir dir;
    fs::path assets = dir.path() / "assets";
    fs::copy(KX_DEFAULT_ASSETS, assets, fs::copy_options::recursive);
    WriteFile(assets / "audio/click.wav", "ID3 an mp3 by mistake");
    GameRun r = RunGame({"--autoplay", "--headless", "--assets", assets.string(), "--store",
                         (dir.path() / "profile.db").string()},
                        30);
    ASSERT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.LineWith({"kxhunt: ", "audio/click"}), "") << r.output;
}

// ---- no devices ----

TEST(GameFaults, HeadlessAutoplayNeedsNoDisplayAndNoSoundDevice) {
    struct Env {
        const char* what;
        ChildProcess::EnvChanges env;
    };
    const Env cases[] = {
        {"neither is set", kNoDevices},
        {"both name something that is not there",
         {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", "nowhere-0"}, {"SDL_AUDIODRIVER", "nosuchdriver"}}},
    };
    for (const Env& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        GameRun r =
            RunGame({"--autoplay", "--headless", "--store", (dir.path() / "profile.db").string()}, 55, c.env);
        ASSERT_FALSE(r.timedOut) << r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(r.Has("autoplay normal: level 1 completed")) << r.output;
        // Silent: no complaint about a missing display or sound device.
        for (const char* word : {"audio device", "display", "SDL_", "cannot open"})
            EXPECT_EQ(r.LineWith({word}), "") << r.output;
    }
}
