// The engine's persistent key-value store: typed int, float and string entries in an embedded SQLite
// database. Every write outside a transaction is committed before it returns; a Transaction groups
// writes that must land together (a purchase: coins and the owned flag).
#pragma once

// Durability: a returned write survives the process being killed. A power cut can undo the last
// few commits (WAL journal, synchronous=NORMAL), but never half a transaction. Reads go to SQLite
// every time (no cache), so they always see the file as it is, even if another connection wrote it.
// One store object belongs to one thread (the main thread in the game).
#include <memory>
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

    // Opens the store at path, creating the file (and its folder) if needed. A file that is not a
    // readable store (not a database, corrupt, or holding a table of another shape) is renamed to
    // "<path>.corrupt-<n>" (first unused n from 1, a leftover -wal journal beside it) with a log line, and a
    // fresh store starts at path. Returns nullptr, with a log line, when no store can be opened
    // there at all (folder not writable, file locked by another program past the busy timeout).
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    // A store that lives only in memory, for tests and headless runs; path() is empty.
    static std::unique_ptr<KeyValueStore> OpenInMemory();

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

    Transaction Begin();
    // Open Transaction levels right now; 0 outside any.
    int transactionDepth() const { return static_cast<int>(levels_.size()); }

    const std::string& path() const { return path_; }

    // The process-wide store the game uses; the app sets it at start-up. Used before SetCurrent
    // (unit tests, tools), it opens an in-memory store on first use, so nothing needs setting up.
    // SetCurrent(nullptr) drops the current store; the next Current() starts a new in-memory one.
    // Main thread only, like the rest of the game's store access.
    static KeyValueStore& Current();
    static void SetCurrent(std::unique_ptr<KeyValueStore> store);

private:
    class Db;  // the SQLite connection and its prepared statements (KeyValueStore.cpp)

    KeyValueStore(std::unique_ptr<Db> db, std::string path);
    bool WriteAllowed(const std::string& key) const;
    void WriteDone(bool ok, const std::string& key);
    bool EndLevel(unsigned long long id, bool keep);

    std::unique_ptr<Db> db_;
    std::string path_;
    std::vector<unsigned long long> levels_;  // ids of the open Transaction levels, outermost first
    unsigned long long nextLevelId_ = 1;
    bool doomed_ = false;  // something inside the open transaction failed: it must roll back whole
};

}  // namespace kx
