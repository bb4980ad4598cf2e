// The engine's persistent key-value store: typed int, float and string entries in an embedded SQLite
// database. Every write outside a transaction is committed before it returns; a Transaction groups
// writes that must land together (a purchase: coins and the owned flag).
#pragma once

// The store keeps the whole profile in an in-memory database that every read and write goes to
// (a profile is a few hundred entries), and writes each committed change through to the file at
// once. Durability: a returned write survives the process being killed. A power cut can undo the
// last few ordinary commits (WAL journal, synchronous=NORMAL), but never half a transaction, and
// never a Durable one (purchases, level results): those sync the journal before they return. When the file refuses a write (disk full, read-only, locked by another program), the
// game goes on from memory, saving() turns false with a reason for the player, and the changes
// are written again later (RetrySaving, every frame) until the file takes them. A locked file
// costs a write a couple of milliseconds, never more. One store object belongs to one thread
// (the main thread in the game).
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kx {

class KeyValueStore {
public:
    enum class Type { None, Int, Float, String };

    // Groups writes into one database transaction. The outermost Transaction commits when it ends,
    // or rolls back when it is destroyed by stack unwinding (an exception thrown inside it). Inner
    // ones are savepoints: an inner one abandoned by an exception undoes only its own writes, and
    // the outer one can still commit. If any write inside fails (or the transaction cannot begin),
    // later writes inside are refused and the whole outermost transaction rolls back, with a log
    // line, so a purchase never lands half done. Ending a level also ends the levels still open
    // inside it, which share its fate. A Transaction must not outlive its store.
    class Transaction {
    public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        // Ends this level now: Commit keeps its writes (final only for the outermost level),
        // Rollback undoes them. Either makes the destructor a no-op; a second call does nothing.
        // Commit reports whether the writes landed: false when a write inside failed, the level
        // could not begin or end, or the level had already ended (a purchase must not show as
        // made when its writes were rolled back).
        bool Commit();
        void Rollback();

    private:
        friend class KeyValueStore;
        Transaction(KeyValueStore* store, unsigned long long id);
        bool End(bool keep);

        KeyValueStore* store_;   // null once ended or moved from
        unsigned long long id_;  // this level's entry in the store's stack of open levels
        int uncaughtAtBegin_;    // std::uncaught_exceptions() when it began
    };

    // How a transaction's commit reaches the disk. Durable: the journal is synced before the
    // commit returns (one fsync, a few milliseconds), for what a power cut must not undo.
    enum class Commit { Normal, Durable };

    // Opens the store at path, creating the file (and its folder) if needed. A file that is not a
    // readable store (not a database, corrupt, or holding a table of another shape) is renamed to
    // "<path>.corrupt-<n>" (first unused n from 1, a leftover -wal journal beside it) with a log line, and a
    // fresh store starts at path. A -wal journal whose header or frames are damaged (SQLite would
    // silently not apply them) is copied to "<path>-wal.damaged-<n>" with a log line first.
    // A file that can be read but not written (read-only, locked, disk full) opens with its
    // profile and saving() false; one that cannot be read at all opens empty, saving() false, and
    // is never written over by this session. Returns nullptr, with a log line, only for an empty
    // path or a path that is a folder or lies under a plain file.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    // A store that lives only in memory, for tests and headless runs; path() is empty.
    static std::unique_ptr<KeyValueStore> OpenInMemory();
    // An in-memory store standing in for a profile file that could not be opened: saving() is
    // false with `reason`, so the player is told.
    static std::unique_ptr<KeyValueStore> OpenUnsaved(const std::string& reason);

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Reads return def when the key is absent or holds another type (an int entry read as float).
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    // Writes replace the entry and its type. A write that fails (disk full, database locked) is
    // logged; the entry then keeps its previous value.
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);

    bool HasKey(const std::string& key) const;
    // false: every later write fails the way a full or write-protected disk makes it fail (SQLite's
    // query_only), until it is set back to true. How tests and scenarios show what a failed save does.
    void SetWritable(bool writable);
    Type TypeOf(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Every key, in byte order.
    std::vector<std::string> Keys() const;

    // The commit kind is the outermost level's; an inner Durable level makes the outermost one so.
    Transaction Begin(Commit commit = Commit::Normal);
    // Open Transaction levels right now; 0 outside any.
    int transactionDepth() const { return static_cast<int>(levels_.size()); }

    const std::string& path() const { return path_; }

    // True while every committed write is in the file (always for an in-memory store).
    bool saving() const { return notSaving_.empty(); }
    // Why not, in words for the player ("the disk is full"); empty while saving.
    const std::string& notSavingReason() const { return notSaving_; }
    // Committed entries the file has not taken yet.
    size_t unsavedEntries() const { return dirtyAll_ ? dirty_.size() + 1 : dirty_.size(); }
    // Writes what the file refused so far, at most once a second unless `now`; cheap otherwise.
    // The game calls it every frame.
    void RetrySaving(bool now = false);
    // Moves the WAL journal into the main file, synced (scene changes). No-op when not saving.
    void Checkpoint();

    // The process-wide store the game uses; the app sets it at start-up. Used before SetCurrent
    // (unit tests, tools), it opens an in-memory store on first use, so nothing needs setting up.
    // SetCurrent(nullptr) drops the current store; the next Current() starts a new in-memory one.
    // Main thread only, like the rest of the game's store access.
    static KeyValueStore& Current();
    static void SetCurrent(std::unique_ptr<KeyValueStore> store);

private:
    class Db;  // an SQLite connection and its prepared statements (KeyValueStore.cpp)
    using Clock = std::chrono::steady_clock;

    KeyValueStore(std::unique_ptr<Db> db, std::string path);
    bool WriteAllowed(const std::string& key) const;
    void WriteDone(bool ok, const std::string& key);
    bool EndLevel(unsigned long long id, bool keep);

    // Writing through to the file.
    void Persist(bool durable);
    bool WriteThrough(bool durable);
    bool ReopenFile();
    void NotSaving(const std::string& reason, const std::string& detail);
    void CheckpointFile();

    std::unique_ptr<Db> db_;    // the in-memory profile every read and write goes to
    std::unique_ptr<Db> file_;  // the file's connection; null when it could not be opened
    std::string path_;
    std::vector<unsigned long long> levels_;  // ids of the open Transaction levels, outermost first
    unsigned long long nextLevelId_ = 1;
    bool doomed_ = false;  // something inside the open transaction failed: it must roll back whole
    bool durable_ = false;  // the open transaction commits Durable

    // Keys changed in memory and not yet in the file; dirtyAll_: the file must be emptied first.
    std::set<std::string> dirty_, txDirty_;
    bool dirtyAll_ = false, txDirtyAll_ = false, durableOwed_ = false;
    std::string notSaving_;
    bool fileKnown_ = true;     // the file's profile was read (or there was none): writing it is safe
    bool neverWrite_ = false;   // the file holds a profile this session never saw: leave it alone
    Clock::time_point lastAttempt_{};
};

}  // namespace kx
