// The store when the disk lets it down: a full disk, a read-only file, a file locked by another
// program, a power cut, a damaged journal. The player's profile is read whenever it can be, what
// cannot be written is kept and written later, and a power cut loses no durable commit.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "store/TempDir.h"
#include "support/FaultVfs.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using Commit = KeyValueStore::Commit;

class LogLines {
public:
    LogLines() : id_(Log::addSink([this](const std::string& l) { lines.push_back(l); })) { Log::setStderr(false); }
    ~LogLines() {
        Log::removeSink(id_);
        Log::setStderr(true);
    }
    std::string With(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return l;
        return "";
    }
    std::vector<std::string> lines;

private:
    int id_;
};

// An int entry as the file holds it now, read with SQLite directly; -1 when absent.
long long FileInt(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    long long v = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
}

// A profile as the game leaves it: 1234 coins and one weapon.
void ShippedProfile(const std::string& path) {
    auto s = KeyValueStore::Open(path);
    ASSERT_TRUE(s);
    s->SetInt("coins", 1234);
    s->SetInt("UnlockedPlayer1", 1);
}

// Another program with the profile's write lock (or, exclusive, every lock) until it closes.
class OtherProgram {
public:
    OtherProgram(const std::string& path, bool exclusive) {
        sqlite3_open(path.c_str(), &db_);
        if (exclusive) sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO kv VALUES('other', 1, 1);", nullptr, nullptr,
                     nullptr);
        if (exclusive) sqlite3_exec(db_, "COMMIT; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
    }
    ~OtherProgram() { Close(); }
    void Close() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

struct Trouble {
    const char* what;
    const char* reason;
    std::function<void(kxtest::FaultVfs&)> before;   // before the store opens
    std::function<void(kxtest::FaultVfs&)> during;   // after it opened
    std::function<void(kxtest::FaultVfs&)> cleared;  // the trouble goes away
};

TEST(KeyValueStoreFaults, WhatCannotBeWrittenIsKeptShownAndWrittenOnceTheFileTakesIt) {
    std::unique_ptr<OtherProgram> other;
    const Trouble cases[] = {
        {"a full disk", "the disk is full", [](auto&) {}, [](auto& v) { v.SetDiskFull(true); },
         [](auto& v) { v.SetDiskFull(false); }},
        {"a read-only file", "the profile file cannot be written", [](auto& v) { v.SetReadOnly(true); },
         [](auto&) {}, [](auto& v) { v.SetReadOnly(false); }},
        {"a file another program holds the write lock of", "the profile is in use by another program",
         [](auto&) {}, [&](auto&) {}, [&](auto&) { other->Close(); }},
    };
    for (const Trouble& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.File("profile.db");
        ShippedProfile(path);
        kxtest::FaultVfs vfs;
        if (std::string(c.what).find("another program") != std::string::npos)
            other = std::make_unique<OtherProgram>(path, false);
        c.before(vfs);
        LogLines log;
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetInt("coins"), 1234) << "the player's profile is shown";
        c.during(vfs);
        {
            auto buy = s->Begin(Commit::Durable);
            s->SetInt("coins", 1234 - 500);
            s->SetInt("UnlockedPlayer2", 1);
        }
        s->SetInt("Level", 3);
        EXPECT_FALSE(s->saving());
        EXPECT_EQ(s->notSavingReason(), c.reason);
        EXPECT_NE(log.With(std::string("progress is not being saved: ") + c.reason), "");
        // The game plays on with what it has; the file still holds the old profile.
        EXPECT_EQ(s->GetInt("coins"), 734);
        EXPECT_EQ(s->GetInt("UnlockedPlayer2"), 1);
        EXPECT_EQ(FileInt(path, "coins"), 1234);
        EXPECT_EQ(FileInt(path, "UnlockedPlayer2"), -1);
        EXPECT_EQ(s->unsavedEntries(), 3u);

        s->RetrySaving(true);  // still in trouble: nothing changes, nothing is lost
        EXPECT_FALSE(s->saving());
        c.cleared(vfs);
        s->RetrySaving(true);
        EXPECT_TRUE(s->saving());
        EXPECT_EQ(s->notSavingReason(), "");
        EXPECT_NE(log.With("saving again"), "");
        EXPECT_EQ(FileInt(path, "coins"), 734);
        EXPECT_EQ(FileInt(path, "UnlockedPlayer2"), 1);
        EXPECT_EQ(FileInt(path, "Level"), 3);
        other.reset();
    }
}

// The session's changes also land when nothing new is written: at the latest when the store closes.
TEST(KeyValueStoreFaults, ChangesKeptInMemoryLandWhenTheStoreCloses) {
    test::TempDir dir;
    const std::string path = dir.File("profile.db");
    ShippedProfile(path);
    kxtest::FaultVfs vfs;
    {
        auto s = KeyValueStore::Open(path);
        vfs.SetDiskFull(true);
        s->SetInt("coins", 2000);
        EXPECT_FALSE(s->saving());
        vfs.SetDiskFull(false);
    }
    EXPECT_EQ(FileInt(path, "coins"), 2000);
}

// A profile that could not be read at start is never overwritten by the session's fresh one; a
// profile file that did not exist yet is made once it can be.
TEST(KeyValueStoreFaults, AProfileThatCouldNotBeReadIsNeverWrittenOver) {
    {
        test::TempDir dir;
        const std::string path = dir.File("profile.db");
        ShippedProfile(path);
        kxtest::FaultVfs vfs;
        auto other = std::make_unique<OtherProgram>(path, true);
        LogLines log;
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->saving());
        EXPECT_EQ(s->notSavingReason(), "the profile is in use by another program");
        s->SetInt("coins", 50);
        other.reset();
        s->RetrySaving(true);
        EXPECT_FALSE(s->saving());
        EXPECT_EQ(s->notSavingReason(), "the profile could not be read when the game started");
        s.reset();
        EXPECT_EQ(FileInt(path, "coins"), 1234);
    }
    {
        test::TempDir dir;
        const std::string path = dir.File("profile.db");
        kxtest::FaultVfs vfs;
        vfs.SetReadOnly(true);  // the file cannot be made
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->saving());
        s->SetInt("coins", 50);
        vfs.SetReadOnly(false);
        s->RetrySaving(true);
        EXPECT_TRUE(s->saving());
        EXPECT_EQ(FileInt(path, "coins"), 50);
    }
}

// Power cuts at random writes of a session of level results (Durable), purchases (Durable) and
// ordinary writes. After each, the file reopens as a sound store holding every durable commit
// that returned while saving, and the books balance: no purchase or reward is ever torn.
TEST(KeyValueStoreFaults, APowerCutLosesNoDurableCommit) {
    std::mt19937 rng(18);
    LogLines log;
    int cutsDuringDurable = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::TempDir dir;
        const std::string path = dir.File("profile.db");
        kxtest::FaultVfs vfs;
        int durableLevel = 1, durableItems = 0;
        {
            auto s = KeyValueStore::Open(path);
            ASSERT_TRUE(s);
            vfs.CutPowerAtWrite(1 + static_cast<long>(rng() % 120));
            int level = 1, items = 0;
            for (int step = 0; step < 60 && !vfs.powerCut(); ++step) {
                switch (rng() % 3) {
                    case 0: {  // a level won: its reward and the next level
                        auto tx = s->Begin(Commit::Durable);
                        s->SetInt("coins", s->GetInt("coins") + 50);
                        s->SetInt("Level", ++level);
                        tx.Commit();
                        bool landed = s->saving();
                        if (landed) durableLevel = level;
                        if (!landed) ++cutsDuringDurable;
                        break;
                    }
                    case 1:  // a purchase
                        if (s->GetInt("coins") >= 30) {
                            auto tx = s->Begin(Commit::Durable);
                            s->SetInt("coins", s->GetInt("coins") - 30);
                            s->SetInt("Item" + std::to_string(++items), 1);
                            tx.Commit();
                            if (s->saving()) durableItems = items;
                        }
                        break;
                    default:  // settings and counters, written as they change
                        s->SetFloat("audio", static_cast<float>(step) / 60.f);
                        s->SetInt("shots", step);
                }
            }
            if (!vfs.powerCut()) vfs.CutPowerAtWrite(1);
        }
        vfs.RestoreAfterPowerCut();
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->saving());
        EXPECT_FALSE(fs::exists(path + ".corrupt-1")) << "a power cut never leaves an unreadable store";
        int level = s->GetInt("Level", 1), items = 0;
        while (s->HasKey("Item" + std::to_string(items + 1))) ++items;
        EXPECT_GE(level, durableLevel);
        EXPECT_GE(items, durableItems);
        EXPECT_EQ(s->GetInt("coins"), 50 * (level - 1) - 30 * items) << "a reward or a purchase was torn";
    }
    EXPECT_GT(cutsDuringDurable, 0) << "no cut hit a durable commit";
}

// A journal that SQLite would skip without a word: named in the log and copied aside, the rest
// of the store opening as it can.
TEST(KeyValueStoreFaults, ADamagedJournalIsNamedAndKeptAside) {
    struct Damage {
        const char* what;
        long offset;  // from the journal's start; -1 for none
        const char* named;
    };
    const Damage cases[] = {
        {"sound", -1, nullptr},
        {"its header's checksum", 24, "the header's checksum does not match"},
        {"its magic number", 0, "not a WAL header"},
        {"the second frame's page", 32 + (24 + 4096) + 24 + 100, "frame 2's checksum does not match"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string live = dir.File("live.db"), path = dir.File("profile.db");
        // A session cut off while its commits were still in the journal: a copy of the files
        // taken while the game ran.
        sqlite3* db = nullptr;
        sqlite3_open(live.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                     "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                     "PRAGMA wal_checkpoint(TRUNCATE);"
                     "INSERT INTO kv VALUES('coins', 1, 700);"
                     "INSERT INTO kv VALUES('Level', 1, 4);",
                     nullptr, nullptr, nullptr);
        fs::copy_file(live, path);
        std::string wal = test::TempDir::Read(live + "-wal");
        sqlite3_close(db);
        ASSERT_GE(wal.size(), 32u + 2 * (24 + 4096));
        if (c.offset >= 0) wal[static_cast<size_t>(c.offset)] ^= 0x5a;
        test::TempDir::Write(path + "-wal", wal);

        LogLines log;
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        if (!c.named) {
            EXPECT_EQ(log.With("is damaged"), "");
            EXPECT_EQ(s->GetInt("coins"), 700);
            EXPECT_EQ(s->GetInt("Level"), 4);
            continue;
        }
        std::string line = log.With(path + "-wal is damaged");
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
        EXPECT_NE(line.find("kept a copy at " + path + "-wal.damaged-1"), std::string::npos) << line;
        EXPECT_EQ(test::TempDir::Read(path + "-wal.damaged-1"), wal);
        // Not a false alarm: what the damaged part held is missing.
        EXPECT_FALSE(s->GetInt("coins") == 700 && s->GetInt("Level") == 4);
    }
}

}  // namespace
}  // namespace kx
