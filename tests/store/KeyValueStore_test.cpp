// The key-value store: typed entries, presence and delete, transactions, files that are not stores,
// reopening, and the process-wide store.
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

#include "platform/core/Log.h"
#include "store/TempDir.h"

namespace kx {
namespace {

using Type = KeyValueStore::Type;
using Value = std::variant<int, float, std::string>;

// Collects the log lines written while it lives.
class LogLines {
public:
    // The sink appends to lines, which is declared before id_ and so is already constructed when
    // this initializer registers the sink. Swapping the two members would let a log line reach an
    // unconstructed vector.
    LogLines() : id_(Log::addSink([this](const std::string& l) { lines.push_back(l); })) {}
    // The body runs before the members are destroyed, so the sink is gone before the vector it
    // writes to.
    ~LogLines() { Log::removeSink(id_); }
    bool Any(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int id_;
};

// A variant holds one alternative at a time, so exactly one of the three branches writes, and the
// setter called decides the stored type.
void Set(KeyValueStore& s, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int>(&v)) s.SetInt(key, *i);
    if (auto* f = std::get_if<float>(&v)) s.SetFloat(key, *f);
    if (auto* t = std::get_if<std::string>(&v)) s.SetString(key, *t);
}

// Reads key back as every type: its own type gives the value, the others give their default.
void ExpectHolds(const KeyValueStore& s, const std::string& key, const Value& v) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_TRUE(s.HasKey(key));
    // These defaults differ from the values the tests store, so a getter that fell back to its
    // default cannot pass for one that found the entry.
    const int intDef = -777;
    const float floatDef = -7.5f;
    const std::string stringDef = "default";
    if (auto* i = std::get_if<int>(&v)) {
        EXPECT_EQ(s.TypeOf(key), Type::Int);
        EXPECT_EQ(s.GetInt(key, intDef), *i);
    } else {
        // No conversion between types: a key holding 1.0f read as an int gives -777, not 1.
        EXPECT_EQ(s.GetInt(key, intDef), intDef);
    }
    if (auto* f = std::get_if<float>(&v)) {
        EXPECT_EQ(s.TypeOf(key), Type::Float);
        float got = s.GetFloat(key, floatDef);
        // NaN is unequal to itself, so an equality check would fail even on a correct round trip.
        if (std::isnan(*f))
            EXPECT_TRUE(std::isnan(got)) << got;
        else {
            EXPECT_EQ(got, *f);
            // -0.0f equals 0.0f, so only the sign bit shows that a negative zero kept its sign.
            EXPECT_EQ(std::signbit(got), std::signbit(*f));
        }
    } else {
        EXPECT_EQ(s.GetFloat(key, floatDef), floatDef);
    }
    if (auto* t = std::get_if<std::string>(&v)) {
        EXPECT_EQ(s.TypeOf(key), Type::String);
        EXPECT_EQ(s.GetString(key, stringDef), *t);
    } else {
        EXPECT_EQ(s.GetString(key, stringDef), stringDef);
    }
}

struct Entry {
    std::string key;
    Value value;
};

// Keys and values that an SQL string built by hand, a C string or a lossy number type would break.
const std::vector<Entry>& Entries() {
    // Built once, so the returned reference stays valid for the whole run. Keys must stay
    // distinct, since each entry is read back after all are written. Strings with an embedded NUL
    // need their explicit length: without the 3, "a\0b" would be cut to "a".
    static const std::vector<Entry> entries = {
        {"coins", 0},
        {"gems", -1},
        {"big", std::numeric_limits<int>::max()},
        {"small", std::numeric_limits<int>::min()},
        {"audio", 1.0f},
        {"third", 1.0f / 3.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"inf", -std::numeric_limits<float>::infinity()},
        {"negzero", -0.0f},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"QualityLevel", std::string("High")},
        {"emptyString", std::string()},
        {"nul", std::string("a\0b", 3)},
        {"utf8", std::string("Schneehase \xC3\xA4\xE2\x9C\x93")},
        {"quote", std::string("x'); DELETE FROM kv; --")},
        {"", 5},
        {"it's a key", 6},
        {"UnlockedPlayer3", 1},
        {std::string("k\0ey", 4), std::string("nul in key")},
    };
    return entries;
}

// Works on its own copy and gives the order Keys() must return: by byte value, so the empty key
// comes first and capitals precede small letters, as in "", "QualityLevel", "UnlockedPlayer3",
// "audio".
std::vector<std::string> SortedKeys(std::vector<Entry> entries) {
    std::vector<std::string> keys;
    for (auto& e : entries) keys.push_back(e.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(KeyValueStore, TypedEntriesReadBackAsWrittenInMemoryOnFileAndAfterReopen) {
    test::TempDir dir;
    const std::string path = dir.File("profile.db");
    auto memory = KeyValueStore::OpenInMemory();
    auto file = KeyValueStore::Open(path);
    ASSERT_TRUE(memory && file);
    EXPECT_EQ(memory->path(), "");
    EXPECT_EQ(file->path(), path);
    // All entries are written before the first is read, so a write that harms another entry is
    // noticed, such as the quote value if its DELETE were ever run as SQL.
    for (auto& e : Entries()) {
        Set(*memory, e.key, e.value);
        Set(*file, e.key, e.value);
    }
    for (auto& e : Entries()) ExpectHolds(*memory, e.key, e.value);
    for (auto& e : Entries()) ExpectHolds(*file, e.key, e.value);
    EXPECT_EQ(memory->Keys(), SortedKeys(Entries()));

    // Closing first means that the values checked below come from the file and not from the object
    // that wrote them.
    file.reset();
    auto reopened = KeyValueStore::Open(path);
    ASSERT_TRUE(reopened);
    for (auto& e : Entries()) ExpectHolds(*reopened, e.key, e.value);
    EXPECT_EQ(reopened->Keys(), SortedKeys(Entries()));
}

TEST(KeyValueStore, AbsentKeysReadAsTheCallersDefault) {
    auto s = KeyValueStore::OpenInMemory();
    s->SetInt("Level", 4);
    EXPECT_FALSE(s->HasKey("level"));  // keys are case-sensitive
    EXPECT_EQ(s->TypeOf("level"), Type::None);
    EXPECT_EQ(s->GetInt("levelSnow", 1), 1);
    // With no default given, an absent int reads as 0 and an absent string as empty.
    EXPECT_EQ(s->GetInt("levelSnow"), 0);
    EXPECT_EQ(s->GetFloat("audio", 1.0f), 1.0f);
    EXPECT_EQ(s->GetString("QualityLevel", "Medium"), "Medium");
    EXPECT_EQ(s->GetString("QualityLevel"), "");
}

TEST(KeyValueStore, RewritingAKeyReplacesValueAndType) {
    auto s = KeyValueStore::OpenInMemory();
    s->SetInt("k", 1);
    s->SetInt("k", 2);
    ExpectHolds(*s, "k", 2);
    s->SetFloat("k", 2.5f);
    // Also checks that the old type is gone: GetInt now gives its default, not the 2 written
    // before.
    ExpectHolds(*s, "k", 2.5f);
    s->SetString("k", "two");
    ExpectHolds(*s, "k", std::string("two"));
    s->SetInt("k", 3);
    ExpectHolds(*s, "k", 3);
    // Five writes under three types leave a single entry, so a change of type replaces the entry
    // and does not add one beside it.
    EXPECT_EQ(s->Keys(), std::vector<std::string>{"k"});
}

TEST(KeyValueStore, DeleteRemovesOnlyItsKeyAndDeleteAllEmptiesTheStore) {
    auto s = KeyValueStore::OpenInMemory();
    s->SetInt("b", 1);
    s->SetString("a", "x");
    s->SetFloat("c", 0.5f);
    s->DeleteKey("b");
    // Deleting a key that is not there must do nothing; the key list below shows that a and c were
    // left alone.
    s->DeleteKey("absent");
    EXPECT_FALSE(s->HasKey("b"));
    EXPECT_EQ(s->GetInt("b", 9), 9);
    // The outer parentheses are needed because the preprocessor would take the comma inside the
    // braces as separating macro arguments.
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "c"}));
    s->SetInt("b", 2);  // a deleted key can come back
    EXPECT_EQ(s->GetInt("b"), 2);
    s->DeleteAll();
    EXPECT_TRUE(s->Keys().empty());
    EXPECT_FALSE(s->HasKey("a"));
    s->SetInt("after", 1);
    EXPECT_EQ(s->Keys(), std::vector<std::string>{"after"});
}

// ---- transactions ----

// The game's store and what its file holds: a store opened afresh on the file sees only what
// the game's has committed.
struct TwoConnections {
    // Must stay the first member: writer's initializer uses it, and members are destroyed in
    // reverse, so the writer closes its file before the folder object goes.
    test::TempDir dir;
    std::unique_ptr<KeyValueStore> writer = KeyValueStore::Open(dir.File("s.db"));
    // Each call opens another store. Used as c.File()->..., it closes again at the end of the
    // statement, so it does not linger on the file while the writer goes on.
    std::unique_ptr<KeyValueStore> File() const { return KeyValueStore::Open(dir.File("s.db")); }
};

TEST(KeyValueStoreTransaction, WritesInsideLandTogetherWhenTheOutermostEnds) {
    TwoConnections c;
    ASSERT_TRUE(c.writer);
    c.writer->SetInt("coins", 500);
    EXPECT_EQ(c.File()->GetInt("coins"), 500);  // a plain write is committed when it returns
    {
        auto t = c.writer->Begin();
        c.writer->SetInt("coins", 400);
        c.writer->SetInt("UnlockedPlayer2", 1);
        EXPECT_EQ(c.writer->GetInt("coins"), 400);  // the writer reads its own writes
        EXPECT_EQ(c.File()->GetInt("coins"), 500);
        EXPECT_FALSE(c.File()->HasKey("UnlockedPlayer2"));
        {
            // Ends normally at its closing brace, which only hands its write to the outer level.
            // Decal reaches the file together with coins and UnlockedPlayer2 when t is destroyed.
            auto inner = c.writer->Begin();
            c.writer->SetString("Decal", "stripes");
            EXPECT_EQ(c.writer->transactionDepth(), 2);
        }
        EXPECT_FALSE(c.File()->HasKey("Decal"));  // an inner level commits nothing by itself
    }
    EXPECT_EQ(c.writer->transactionDepth(), 0);
    EXPECT_EQ(c.File()->GetInt("coins"), 400);
    EXPECT_EQ(c.File()->GetInt("UnlockedPlayer2"), 1);
    EXPECT_EQ(c.File()->GetString("Decal"), "stripes");
}

TEST(KeyValueStoreTransaction, AnExceptionThroughTheOutermostLeavesNothing) {
    TwoConnections c;
    ASSERT_TRUE(c.writer);
    c.writer->SetInt("coins", 500);
    try {
        auto t = c.writer->Begin();
        c.writer->SetInt("coins", 400);
        {
            // This level has ended normally before the throw, so its write already belongs to the
            // outer one and must be undone along with it.
            auto inner = c.writer->Begin();
            c.writer->SetInt("UnlockedPlayer2", 1);
        }
        // A delete is undone like a write: coins was set to 400 and then removed, yet must read
        // 500 again.
        c.writer->DeleteKey("coins");
        throw std::runtime_error("purchase failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(c.writer->transactionDepth(), 0);
    auto file = c.File();
    // Looks through the writer and through a store opened afresh, since a rollback could be right
    // in one view and wrong in the other.
    for (auto* s : {c.writer.get(), file.get()}) {
        EXPECT_EQ(s->GetInt("coins"), 500);
        EXPECT_FALSE(s->HasKey("UnlockedPlayer2"));
    }
    c.writer->SetInt("gems", 3);  // back to committing each write
    EXPECT_EQ(c.File()->GetInt("gems"), 3);
}

TEST(KeyValueStoreTransaction, AnInnerLevelAbandonedByAnExceptionUndoesOnlyItsOwnWrites) {
    TwoConnections c;
    ASSERT_TRUE(c.writer);
    {
        auto t = c.writer->Begin();
        c.writer->SetInt("outerBefore", 1);
        // The catch lies inside the scope of t, so the exception leaves only the inner level and t
        // can still commit.
        try {
            auto inner = c.writer->Begin();
            c.writer->SetInt("inner", 1);
            // Overwrites a value the outer level has written but not committed. Undoing must bring
            // back that 1; neither 99 nor an absent key would do.
            c.writer->SetInt("outerBefore", 99);
            throw std::runtime_error("inner step failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(c.writer->transactionDepth(), 1);
        EXPECT_FALSE(c.writer->HasKey("inner"));
        EXPECT_EQ(c.writer->GetInt("outerBefore"), 1);
        c.writer->SetInt("outerAfter", 2);
    }
    EXPECT_EQ(c.File()->Keys(), (std::vector<std::string>{"outerAfter", "outerBefore"}));
    EXPECT_EQ(c.File()->GetInt("outerBefore"), 1);
}

TEST(KeyValueStoreTransaction, ExplicitCommitAndRollback) {
    TwoConnections c;
    ASSERT_TRUE(c.writer);
    auto t = c.writer->Begin();
    c.writer->SetInt("a", 1);
    auto inner = c.writer->Begin();
    c.writer->SetInt("b", 1);
    inner.Rollback();
    inner.Rollback();  // a second end does nothing
    inner.Commit();
    // With inner ended, this write belongs to t, so a and c land while b does not.
    c.writer->SetInt("c", 1);
    t.Commit();
    EXPECT_EQ(c.writer->transactionDepth(), 0);
    EXPECT_EQ(c.File()->Keys(), (std::vector<std::string>{"a", "c"}));

    // t is still in scope but already ended, so this begins a new outermost level, and the later
    // destruction of t must not touch it.
    auto t2 = c.writer->Begin();
    c.writer->SetInt("d", 1);
    t2.Rollback();
    EXPECT_FALSE(c.writer->HasKey("d"));
    // The rollback brought the depth back to zero, so this is a lone write, committed by the time
    // it returns.
    c.writer->SetInt("e", 1);
    EXPECT_TRUE(c.File()->HasKey("e"));
}

TEST(KeyValueStoreTransaction, EndingAnOuterLevelEndsTheLevelsStillOpenInsideIt) {
    TwoConnections c;
    ASSERT_TRUE(c.writer);
    {
        auto t = c.writer->Begin();
        auto inner = c.writer->Begin();
        c.writer->SetInt("x", 1);
        // Commits with inner still open: x was written at the inner level and must land all the
        // same, with the depth going from 2 straight to 0.
        t.Commit();
        EXPECT_EQ(c.writer->transactionDepth(), 0);
        EXPECT_EQ(c.File()->GetInt("x"), 1);
        // A new transaction opened now must not be ended by the stale inner object's destructor.
        auto next = c.writer->Begin();
        c.writer->SetInt("y", 1);
        // The stale object must do nothing here. If it ended the open level, the depth would fall
        // to 0 and next would no longer govern the write of y.
        inner.Rollback();
        EXPECT_EQ(c.writer->transactionDepth(), 1);
        next.Rollback();
    }
    EXPECT_FALSE(c.File()->HasKey("y"));
    {
        auto t = c.writer->Begin();
        c.writer->SetInt("z", 1);
        // Destroyed before t at the closing brace and with no exception in flight, the case in
        // which a live level would commit. Since t has rolled back by then, w must stay undone.
        auto inner = c.writer->Begin();
        c.writer->SetInt("w", 1);
        t.Rollback();
    }
    EXPECT_FALSE(c.File()->HasKey("z"));
    EXPECT_FALSE(c.File()->HasKey("w"));
}

TEST(KeyValueStoreTransaction, MovedTransactionEndsOnceWhereItsNewOwnerEnds) {
    auto s = KeyValueStore::OpenInMemory();
    // Hands an open transaction out of the function that began it. If leaving the lambda ended it,
    // the depth checked after the call would be 0 and not 1.
    auto make = [&] {
        auto t = s->Begin();
        s->SetInt("a", 1);
        return t;
    };
    {
        KeyValueStore::Transaction t = make();
        EXPECT_EQ(s->transactionDepth(), 1);
        // Two objects now exist for one transaction. Moving must not end it, and of the two
        // destructors at the brace only the one of moved may commit; the emptied t must do
        // nothing.
        KeyValueStore::Transaction moved(std::move(t));
        EXPECT_EQ(s->transactionDepth(), 1);
    }
    EXPECT_EQ(s->transactionDepth(), 0);
    EXPECT_EQ(s->GetInt("a"), 1);
}

// A destructor that saves during unwinding is not itself being unwound: its transaction commits.
TEST(KeyValueStoreTransaction, TransactionBegunDuringUnwindingCommits) {
    auto s = KeyValueStore::OpenInMemory();
    struct SaveOnExit {
        KeyValueStore& s;
        ~SaveOnExit() {
            // An exception is already in flight both when this level begins and when it ends. Its
            // mere presence therefore cannot mean a rollback; only an exception that leaves the
            // level's own scope may.
            auto t = s.Begin();
            s.SetInt("saved", 1);
        }
    };
    try {
        // Unwinding destroys this object before the handler is entered, so its save is finished
        // when the checks below run. It refers to the outer store, which outlives the try block.
        SaveOnExit save{*s};
        throw std::runtime_error("leaving the scene");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s->GetInt("saved"), 1);
    EXPECT_EQ(s->transactionDepth(), 0);
}

// Another program holds the write lock: the writes wait in memory, not a word of them lands half
// way, the failure is logged, and once the lock is free they land together.
TEST(KeyValueStoreTransaction, WhenTheWriteLockCannotBeHadTheWritesWaitAndLandWhole) {
    TwoConnections c;
    ASSERT_TRUE(c.writer);
    c.writer->SetInt("coins", 500);
    LogLines log;
    {
        sqlite3* other = nullptr;
        sqlite3_open(c.dir.File("s.db").c_str(), &other);
        // IMMEDIATE takes the write lock at once, and leaving the transaction open holds it until
        // the COMMIT below. The row has the columns key, type and value, and must later read as an
        // int entry.
        sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO kv VALUES('other', 1, 1);", nullptr, nullptr, nullptr);

        c.writer->SetInt("coins", 1);  // waits a couple of milliseconds, then is kept
        EXPECT_TRUE(log.Any("progress is not being saved: the profile is in use by another program"));
        {
            auto t = c.writer->Begin();
            c.writer->SetInt("coins", 400);
            c.writer->SetInt("UnlockedPlayer2", 1);
        }
        // The writer shows its latest kept value, 400, which has replaced the kept 1, while the
        // file still shows the 500 from before the lock.
        EXPECT_EQ(c.writer->GetInt("coins"), 400);
        EXPECT_EQ(c.File()->GetInt("coins"), 500);
        EXPECT_FALSE(c.File()->HasKey("UnlockedPlayer2"));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    // The new store opened after this shows whether the kept group has reached the file. The other
    // program's row must be there too: saving adds the kept entries and does not replace the
    // file's contents.
    c.writer->RetrySaving(true);  // the lock is free again
    EXPECT_TRUE(c.writer->saving());
    auto file = c.File();
    EXPECT_EQ(file->GetInt("coins"), 400);
    EXPECT_EQ(file->GetInt("UnlockedPlayer2"), 1);
    EXPECT_EQ(file->GetInt("other"), 1);
}

// Commit tells whether the group landed, so a purchase is shown as made only when it was saved:
// a write refused inside (the store made read-only), a level already ended, a nested level inside
// a failed group all report false; a good group and a good nested level true.
TEST(KeyValueStoreTransaction, CommitReportsWhetherTheWritesLanded) {
    auto s = KeyValueStore::OpenInMemory();
    s->SetInt("coins", 500);
    {
        auto t = s->Begin();
        s->SetInt("coins", 400);
        {
            auto inner = s->Begin();
            s->SetInt("owned", 2);
            // True from a nested level means that its writes joined the group; whether they last
            // is still up to the outer one.
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(t.Commit());
        EXPECT_FALSE(t.Commit());  // already ended
    }
    EXPECT_EQ(s->GetInt("coins"), 400);

    LogLines log;
    // From here writes are refused, which differs from a locked file: refused values are not kept
    // for later, so coins goes on reading 400 and not 300.
    s->SetWritable(false);
    {
        auto t = s->Begin();
        s->SetInt("coins", 300);
        {
            auto inner = s->Begin();
            s->SetInt("gems", 1);
            // False must already come from the nested level, so that code which looks only at its
            // own Commit does not report a purchase that cannot land.
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_FALSE(t.Commit());
    }
    EXPECT_EQ(s->GetInt("coins"), 400);
    EXPECT_FALSE(s->HasKey("gems"));
    s->SetInt("coins", 1);  // a lone write fails too, and keeps the old value
    EXPECT_EQ(s->GetInt("coins"), 400);
    EXPECT_TRUE(log.Any("store: "));

    s->SetWritable(true);
    // A fresh group succeeds once writing is allowed again, so the earlier failure does not stick
    // to the store.
    auto t = s->Begin();
    s->SetInt("coins", 350);
    EXPECT_TRUE(t.Commit());
    EXPECT_EQ(s->GetInt("coins"), 350);
}

// ---- opening files ----

struct NotAStoreCase {
    const char* name;
    // A std::string with a length, as several cases contain NUL bytes that a C string would end
    // at.
    std::string bytes;
    bool journalKept;  // SQLite discards the journal of a file it opened itself
};

TEST(KeyValueStoreOpen, FileThatIsNotAStoreIsMovedAsideAndAFreshStoreStarts) {
    // The explicit 16 keeps the closing NUL, which is part of the header that begins an SQLite
    // file. The cases below pad from it to full sizes: 16 bytes plus 4096 - 16 gives 4096.
    std::string header("SQLite format 3\0", 16);
    const NotAStoreCase cases[] = {
        {"garbage",
         std::string("\x13\x37\xde\xad\xbe\xef garbage bytes \x01\x02", 22) + std::string(4000, '\x5a'),
         true},
        {"text", "coins=100\ngems=3\n", true},
        {"one byte", "x", true},
        {"header cut short", header.substr(0, 10), true},
        {"header then garbage", header + std::string(4096 - 16, '\xff'), false},
        {"header then zeros", header + std::string(8192 - 16, '\0'), false},
        // A sound database, but its "kv" table is not ours (made with Python's sqlite3 module).
        {"foreign kv table", test::TempDir::Read(KX_TEST_DIR "/store/fixtures/other_kv_table.db"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("profile.db");
        test::TempDir::Write(path, c.bytes);
        // A journal belongs to the file beside it. Left in place, it would sit next to the fresh
        // store made under the same name, so it has to go when the bad file does.
        test::TempDir::Write(path + "-wal", "stale journal");
        LogLines log;
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s);
        // An ASSERT, because the next lines read lines[0]. A single line has to name both the bad
        // file and the place it was moved to.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path + " is not a readable store"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(path + ".corrupt-1"), std::string::npos) << log.lines[0];
        // The copy must match byte for byte, so whatever the player's file still held can be
        // recovered by hand.
        EXPECT_EQ(test::TempDir::Read(path + ".corrupt-1"), c.bytes);
        if (c.journalKept) {
            EXPECT_EQ(test::TempDir::Read(path + ".corrupt-1-wal"), "stale journal");
        }
        // The fresh store may have its own journal under this name, so the content is checked and
        // not the absence of the file.
        EXPECT_NE(test::TempDir::Read(path + "-wal"), "stale journal");

        EXPECT_TRUE(s->Keys().empty());
        s->SetInt("coins", 7);
        // Closes the fresh store so that the 7 is read back from the file by a new one.
        s.reset();
        auto reopened = KeyValueStore::Open(path);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->GetInt("coins"), 7);
        EXPECT_EQ(log.lines.size(), 1u);  // the new store opens cleanly
    }
}

TEST(KeyValueStoreOpen, EachMoveAsideTakesTheNextFreeName) {
    test::TempDir dir;
    const std::string path = dir.File("profile.db");
    for (int n = 1; n <= 3; ++n) {
        test::TempDir::Write(path, "broken " + std::to_string(n));
        // The returned store is a temporary that closes at the end of the statement, so the next
        // turn can overwrite the file with new broken bytes.
        ASSERT_TRUE(KeyValueStore::Open(path));
    }
    // Checked only after all three moves, so a later move that overwrote an earlier copy would
    // show: .corrupt-1 must still hold "broken 1".
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(test::TempDir::Read(path + ".corrupt-" + std::to_string(n)), "broken " + std::to_string(n));
}

TEST(KeyValueStoreOpen, EmptyFileAndMissingFolderStartANewStoreWithoutComplaint) {
    test::TempDir dir;
    const std::string empty = dir.File("empty.db");
    test::TempDir::Write(empty, "");
    // Neither user nor data exists yet, so Open has to make both folders before the file.
    const std::string nested = dir.File("user/data/profile.db");
    LogLines log;
    for (const auto& path : {empty, nested}) {
        auto s = KeyValueStore::Open(path);
        ASSERT_TRUE(s) << path;
        s->SetString("QualityLevel", "Low");
        s.reset();
        EXPECT_EQ(KeyValueStore::Open(path)->GetString("QualityLevel"), "Low");
    }
    // The message is evaluated only when the check fails, and then there is at least one line, so
    // lines[0] is valid.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
    // A file of zero bytes counts as a new store and not as a damaged one, whereas a single byte
    // "x" is moved aside.
    EXPECT_FALSE(std::filesystem::exists(empty + ".corrupt-1"));
}

TEST(KeyValueStoreOpen, PathWhereNoStoreCanBeMadeGivesNullAndALogLine) {
    test::TempDir dir;
    test::TempDir::Write(dir.File("plainfile"), "x");
    LogLines log;
    EXPECT_EQ(KeyValueStore::Open(dir.File("plainfile/profile.db")), nullptr);  // folder is a file
    EXPECT_EQ(KeyValueStore::Open(dir.path().string()), nullptr);               // path is a folder
    EXPECT_EQ(KeyValueStore::Open(""), nullptr);
    // One line for each of the three refusals, so none passes silently and none is logged twice.
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_TRUE(log.Any("cannot open"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));  // a folder is never moved aside
    EXPECT_FALSE(std::filesystem::exists(dir.path().string() + ".corrupt-1"));
}

// ---- the process-wide store ----

TEST(KeyValueStoreCurrent, StartsInMemoryAndIsReplacedBySetCurrent) {
    // Drops whatever store was current before, so the next call to Current has to start a new one
    // and the test does not depend on which tests ran earlier.
    KeyValueStore::SetCurrent(nullptr);
    KeyValueStore& lazy = KeyValueStore::Current();
    // An empty path marks a store in memory, as OpenInMemory gives.
    EXPECT_EQ(lazy.path(), "");
    lazy.SetInt("coins", 5);
    EXPECT_EQ(KeyValueStore::Current().GetInt("coins"), 5);  // the same store each time

    test::TempDir dir;
    // The store passed in takes the place of the one lazy refers to, so lazy is not used from here
    // on.
    KeyValueStore::SetCurrent(KeyValueStore::Open(dir.File("p.db")));
    EXPECT_EQ(KeyValueStore::Current().path(), dir.File("p.db"));
    // Entries of the replaced store are not carried over into the new one.
    EXPECT_FALSE(KeyValueStore::Current().HasKey("coins"));

    // Lets go of the file store while its folder still exists, since dir is destroyed only at the
    // end of the test.
    KeyValueStore::SetCurrent(nullptr);
    EXPECT_EQ(KeyValueStore::Current().path(), "");
    // This is a new empty store, not the first one brought back, which held coins.
    EXPECT_TRUE(KeyValueStore::Current().Keys().empty());
    // Leaves later tests to start from a store of their own, not the one Current has just made
    // here.
    KeyValueStore::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kx
