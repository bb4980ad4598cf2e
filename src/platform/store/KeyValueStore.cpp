// The key-value store on SQLite: the only file that sees SQLite. One table of (key, type, value),
// WAL journal with synchronous=NORMAL, prepared statements made once per connection.
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"

namespace kx {

namespace {

// The type column's codes. They are on disk: never renumber.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// Waiting this long for another connection's write lock beats failing a write outright.
constexpr int kBusyTimeoutMs = 2000;

// WITHOUT ROWID: the key is the table, so a read is one b-tree lookup. The value column has no
// declared type, so SQLite keeps each value in the class it was bound with.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
    " WITHOUT ROWID";

enum class OpenOutcome { Ok, NotAStore, Failed };

// Result codes that mean "this file is not a store we can read", as opposed to "the file is fine
// but we cannot get at it now" (locked, no permission, disk trouble), which must never move it.
// A plain SQLITE_ERROR counts only while reading the file's header and schema (a format this SQLite
// cannot read) and while setting up the table (a "kv" of another shape).
bool MeansNotAStore(int rc, bool schemaStage) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || (schemaStage && primary == SQLITE_ERROR);
}

// Resets a statement when a call is done with it, whatever path it leaves by, so its read
// transaction ends and the next call can bind afresh.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() { sqlite3_reset(stmt); }
};

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // The caller's string outlives the statement's use (reset at the end of the call), so SQLite
    // need not copy it.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

// The connection and its prepared statements. Statement text never contains a key or a value:
// both are always bound as parameters.
class KeyValueStore::Db {
public:
    ~Db() {
        for (sqlite3_stmt* s :
             {get, put, del, delAll, keys, begin, commit, rollback, savepoint, release, rollbackTo})
            sqlite3_finalize(s);
        sqlite3_close_v2(conn);
    }

    // Opens name (a path or ":memory:") and checks that it is a readable store.
    OpenOutcome Open(const std::string& name, bool file, std::string& error) {
        int rc = sqlite3_open_v2(name.c_str(), &conn,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, error);
        sqlite3_extended_result_codes(conn, 1);
        sqlite3_busy_timeout(conn, kBusyTimeoutMs);

        // The first statement reads the file header: garbage fails here with SQLITE_NOTADB.
        std::string mode;
        rc = QueryText("PRAGMA journal_mode=WAL", mode);
        // A plain error here comes from what the file holds: a header SQLite cannot read ("unsupported
        // file format": a schema format number out of range), not from locks or the disk.
        if (rc != SQLITE_OK) return Classify(rc, error, true);
        if (file && mode != "wal")
            Log::line("store: " + name + ": WAL journal unavailable, using " + mode + " journal");
        // NORMAL, not FULL: in WAL mode a commit has handed its frames to the OS before it returns,
        // so a killed or crashed process loses no returned write (the kill tests check this); only
        // a power cut or kernel crash can undo the last few commits, and never half a transaction.
        // FULL would sync the WAL on every commit: p99 about 3 ms on our test disk against about
        // 70 us, on the main thread, for the rare power-cut case (store_bench has the figures).
        if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Classify(rc, error);

        std::string check;
        rc = QueryText("PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return Classify(rc, error, true);
        if (check != "ok") {
            error = "integrity check failed: " + check;
            return OpenOutcome::NotAStore;
        }
        if (sqlite3_db_readonly(conn, "main") == 1) {
            error = "the file is read-only";
            return OpenOutcome::Failed;
        }
        if ((rc = Exec(kSchema)) != SQLITE_OK) return Classify(rc, error, true);

        // Preparing against the table also checks its shape: a "kv" table of other columns, or
        // without key as its primary key, fails here.
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&get, "SELECT type, value FROM kv WHERE key = ?1"},
            {&put,
             "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)"
             " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&del, "DELETE FROM kv WHERE key = ?1"},
            {&delAll, "DELETE FROM kv"},
            {&keys, "SELECT key FROM kv ORDER BY key"},
            // IMMEDIATE takes the write lock at once, so a transaction never fails half way for
            // want of it.
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            // Nested levels share one savepoint name: SQLite resolves a name to its newest use.
            {&savepoint, "SAVEPOINT kx_level"},
            {&release, "RELEASE kx_level"},
            {&rollbackTo, "ROLLBACK TO kx_level"},
        };
        for (auto& s : statements) {
            rc = sqlite3_prepare_v3(conn, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return Classify(rc, error, true);
        }
        return OpenOutcome::Ok;
    }

    // Runs a statement that returns no rows to the caller; SQLITE_OK when it completed.
    int Step(sqlite3_stmt* stmt) {
        StatementUse use{stmt};
        int rc = sqlite3_step(stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

    std::string Message() const { return conn ? sqlite3_errmsg(conn) : "out of memory"; }
    bool InTransaction() const { return sqlite3_get_autocommit(conn) == 0; }

    sqlite3* conn = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* savepoint = nullptr;
    sqlite3_stmt* release = nullptr;
    sqlite3_stmt* rollbackTo = nullptr;

    // Runs fixed statement text (never a key or a value).
    int Exec(const char* sql) { return sqlite3_exec(conn, sql, nullptr, nullptr, nullptr); }

private:
    // Runs a fixed statement and returns the first column of its first row.
    int QueryText(const char* sql, std::string& out) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    OpenOutcome Fail(int rc, std::string& error) {
        error = conn ? sqlite3_errmsg(conn) : sqlite3_errstr(rc);
        return OpenOutcome::Failed;
    }
    OpenOutcome Classify(int rc, std::string& error, bool schemaStage = false) {
        error = sqlite3_errmsg(conn);
        return MeansNotAStore(rc, schemaStage) ? OpenOutcome::NotAStore : OpenOutcome::Failed;
    }
};

namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// SQLite takes a short non-empty file for an empty database and overwrites it; no store file ever
// starts with anything but the header (an empty main file is a new store, or one whose pages are all
// still in its WAL journal), so a file that does is known not to be a store before SQLite touches it.
bool HasForeignHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;  // absent, or unreadable: the open reports it
    char header[16] = {};
    in.read(header, sizeof header);
    std::streamsize got = in.gcount();
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                     'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return got > 0 && (got < 16 || std::memcmp(header, kHeader, 16) != 0);
}

// Renames a file that is not a readable store out of the way, with its WAL journal (if SQLite has
// not discarded it already) beside it, so the pair stays together for anyone who wants to look at
// it, and a stale journal never meets the fresh store. The shared-memory index is only a cache.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    for (int n = 1;; ++n) {
        aside = path + ".corrupt-" + std::to_string(n);
        if (!Exists(aside) && !Exists(aside + "-wal")) break;
    }
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (Exists(path + "-wal")) fs::rename(path + "-wal", aside + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return true;
}

}  // namespace

KeyValueStore::KeyValueStore(std::unique_ptr<Db> db, std::string path)
    : db_(std::move(db)), path_(std::move(path)) {}

KeyValueStore::~KeyValueStore() = default;

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
    if (path.empty()) {  // SQLite would open a private temporary file that vanishes on close
        Log::line("store: no store path given");
        return nullptr;
    }
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);  // a failure shows up as the open failing

    std::string error;
    auto db = std::make_unique<Db>();
    OpenOutcome outcome = OpenOutcome::NotAStore;
    if (HasForeignHeader(path))
        error = "file is not a database";
    else
        outcome = db->Open(path, true, error);
    if (outcome == OpenOutcome::NotAStore) {
        db.reset();  // close the file before renaming it
        std::string aside, moveError;
        if (!MoveAside(path, aside, moveError)) {
            Log::line("store: " + path + " is not a readable store (" + error +
                      ") and could not be moved aside: " + moveError);
            return nullptr;
        }
        Log::line("store: " + path + " is not a readable store (" + error + "); moved it to " + aside +
                  " and started a new store");
        db = std::make_unique<Db>();
        outcome = db->Open(path, true, error);
    }
    if (outcome != OpenOutcome::Ok) {
        Log::line("store: cannot open " + path + ": " + error);
        return nullptr;
    }
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(db), path));
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    std::string error;
    auto db = std::make_unique<Db>();
    if (db->Open(":memory:", false, error) != OpenOutcome::Ok) {
        Log::line("store: cannot open an in-memory store: " + error);
        return nullptr;
    }
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(db), ""));
}

// ---- reads ----

namespace {

// Steps the lookup of key; true when found, and the statement then holds (type, value).
bool Lookup(sqlite3_stmt* get, const std::string& key, int& type) {
    BindText(get, 1, key);
    int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW) {
        type = sqlite3_column_int(get, 0);
        return true;
    }
    if (rc != SQLITE_DONE)
        Log::line("store: read of \"" + key + "\" failed: " + sqlite3_errmsg(sqlite3_db_handle(get)));
    return false;
}

}  // namespace

int KeyValueStore::GetInt(const std::string& key, int def) const {
    StatementUse use{db_->get};
    int type = 0;
    if (!Lookup(db_->get, key, type) || type != kTypeInt) return def;
    return static_cast<int>(sqlite3_column_int64(db_->get, 1));
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
    StatementUse use{db_->get};
    int type = 0;
    if (!Lookup(db_->get, key, type) || type != kTypeFloat) return def;
    // SQLite stores a NaN as NULL; the type column says it was a float.
    if (sqlite3_column_type(db_->get, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(db_->get, 1));
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    StatementUse use{db_->get};
    int type = 0;
    if (!Lookup(db_->get, key, type) || type != kTypeString) return def;
    const void* text = sqlite3_column_blob(db_->get, 1);
    int bytes = sqlite3_column_bytes(db_->get, 1);
    return text ? std::string(static_cast<const char*>(text), static_cast<size_t>(bytes)) : std::string();
}

bool KeyValueStore::HasKey(const std::string& key) const {
    StatementUse use{db_->get};
    int type = 0;
    return Lookup(db_->get, key, type);
}

KeyValueStore::Type KeyValueStore::TypeOf(const std::string& key) const {
    StatementUse use{db_->get};
    int type = 0;
    if (!Lookup(db_->get, key, type)) return Type::None;
    switch (type) {
        case kTypeInt:
            return Type::Int;
        case kTypeFloat:
            return Type::Float;
        case kTypeString:
            return Type::String;
        default:
            return Type::None;
    }
}

std::vector<std::string> KeyValueStore::Keys() const {
    StatementUse use{db_->keys};
    std::vector<std::string> out;
    while (sqlite3_step(db_->keys) == SQLITE_ROW) {
        const void* text = sqlite3_column_blob(db_->keys, 0);
        int bytes = sqlite3_column_bytes(db_->keys, 0);
        out.emplace_back(text ? static_cast<const char*>(text) : "", static_cast<size_t>(bytes));
    }
    return out;
}

// ---- writes ----

bool KeyValueStore::WriteAllowed(const std::string& key) const {
    // Once something in a transaction failed, SQLite may already have rolled it back on its own;
    // a further write would then commit by itself, outside the all-or-nothing group.
    if (!doomed_) return true;
    Log::line("store: write of \"" + key + "\" skipped: its transaction already failed");
    return false;
}

void KeyValueStore::WriteDone(bool ok, const std::string& key) {
    if (ok) return;
    Log::line("store: write of \"" + key + "\" failed: " + db_->Message());
    if (!levels_.empty()) doomed_ = true;
}

void KeyValueStore::SetInt(const std::string& key, int v) {
    if (!WriteAllowed(key)) return;
    sqlite3_stmt* put = db_->put;
    BindText(put, 1, key);
    sqlite3_bind_int(put, 2, kTypeInt);
    sqlite3_bind_int64(put, 3, v);
    WriteDone(db_->Step(put) == SQLITE_OK, key);
}

void KeyValueStore::SetFloat(const std::string& key, float v) {
    if (!WriteAllowed(key)) return;
    sqlite3_stmt* put = db_->put;
    BindText(put, 1, key);
    sqlite3_bind_int(put, 2, kTypeFloat);
    sqlite3_bind_double(put, 3, static_cast<double>(v));  // float -> double -> float is exact
    WriteDone(db_->Step(put) == SQLITE_OK, key);
}

void KeyValueStore::SetString(const std::string& key, const std::string& v) {
    if (!WriteAllowed(key)) return;
    sqlite3_stmt* put = db_->put;
    BindText(put, 1, key);
    sqlite3_bind_int(put, 2, kTypeString);
    BindText(put, 3, v);
    WriteDone(db_->Step(put) == SQLITE_OK, key);
}

void KeyValueStore::SetWritable(bool writable) {
    if (db_->Exec(writable ? "PRAGMA query_only=OFF" : "PRAGMA query_only=ON") != SQLITE_OK)
        Log::line("store: cannot switch writes " + std::string(writable ? "on" : "off") + ": " +
                  db_->Message());
}

void KeyValueStore::DeleteKey(const std::string& key) {
    if (!WriteAllowed(key)) return;
    BindText(db_->del, 1, key);
    WriteDone(db_->Step(db_->del) == SQLITE_OK, key);
}

void KeyValueStore::DeleteAll() {
    if (!WriteAllowed("*")) return;
    WriteDone(db_->Step(db_->delAll) == SQLITE_OK, "*");
}

// ---- transactions ----

KeyValueStore::Transaction KeyValueStore::Begin() {
    sqlite3_stmt* stmt = levels_.empty() ? db_->begin : db_->savepoint;
    if (levels_.empty()) doomed_ = false;
    if (!doomed_ && db_->Step(stmt) != SQLITE_OK) {
        // Without the transaction the writes inside would each commit alone: refuse them instead.
        Log::line("store: cannot begin a transaction: " + db_->Message());
        doomed_ = true;
    }
    unsigned long long id = nextLevelId_++;
    levels_.push_back(id);
    return Transaction(this, id);
}

bool KeyValueStore::EndLevel(unsigned long long id, bool keep) {
    size_t index = 0;
    while (index < levels_.size() && levels_[index] != id) ++index;
    if (index == levels_.size()) return false;  // already ended along with an outer level
    // Levels opened inside this one and still open end with it; their fate follows this level's.
    while (levels_.size() > index + 1) {
        if (!doomed_ && db_->Step(db_->release) != SQLITE_OK) doomed_ = true;
        levels_.pop_back();
    }
    levels_.pop_back();

    if (!levels_.empty()) {         // an inner level: a savepoint
        if (doomed_) return false;  // the outermost level rolls everything back
        if (!keep && db_->Step(db_->rollbackTo) != SQLITE_OK) doomed_ = true;
        if (!doomed_ && db_->Step(db_->release) != SQLITE_OK) doomed_ = true;
        if (doomed_) Log::line("store: cannot end a nested transaction: " + db_->Message());
        return keep && !doomed_;
    }

    if (keep && !doomed_) {
        if (db_->Step(db_->commit) == SQLITE_OK) return true;
        Log::line("store: commit failed, transaction rolled back: " + db_->Message());
    } else if (keep) {
        Log::line("store: transaction rolled back because a step inside it failed");
    }
    if (db_->InTransaction()) db_->Step(db_->rollback);
    doomed_ = false;
    return false;
}

KeyValueStore::Transaction::Transaction(KeyValueStore* store, unsigned long long id)
    : store_(store), id_(id), uncaughtAtBegin_(std::uncaught_exceptions()) {}

KeyValueStore::Transaction::Transaction(Transaction&& other) noexcept
    : store_(other.store_), id_(other.id_), uncaughtAtBegin_(other.uncaughtAtBegin_) {
    other.store_ = nullptr;
}

KeyValueStore::Transaction::~Transaction() {
    // More exceptions in flight than when it began: this level is being unwound, so undo it.
    End(std::uncaught_exceptions() <= uncaughtAtBegin_);
}

bool KeyValueStore::Transaction::Commit() {
    return End(true);
}
void KeyValueStore::Transaction::Rollback() {
    End(false);
}

bool KeyValueStore::Transaction::End(bool keep) {
    if (!store_) return false;
    KeyValueStore* store = store_;
    store_ = nullptr;
    return store->EndLevel(id_, keep);
}

// ---- the process-wide store ----

namespace {
std::unique_ptr<KeyValueStore>& CurrentSlot() {
    static std::unique_ptr<KeyValueStore> current;
    return current;
}
}  // namespace

KeyValueStore& KeyValueStore::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = OpenInMemory();
    return *slot;
}

void KeyValueStore::SetCurrent(std::unique_ptr<KeyValueStore> store) {
    CurrentSlot() = std::move(store);
}

}  // namespace kx
