// The key-value store on SQLite: the only file that sees SQLite. One table of (key, type, value) in
// an in-memory database that the game reads and writes, written through to the file (WAL journal,
// synchronous=NORMAL) at every commit; prepared statements made once per connection.
//
// Sections: constants and helpers · Db (one connection) · the WAL check and moving files aside ·
// opening · reads · writes · transactions · writing through to the file · the process-wide store
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"

namespace kx {

namespace {

// The type column's codes. They are on disk: never renumber.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// Opening at start-up may wait a little for another program's lock; a write during play waits
// at most a couple of milliseconds (a frame is 16), then is kept in memory and written later.
constexpr int kOpenBusyTimeoutMs = 250;
constexpr int kWriteBusyTimeoutMs = 2;
// How often writes the file refused are tried again.
constexpr auto kRetryInterval = std::chrono::seconds(1);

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

    // Opens name (a path or ":memory:") and checks that it is a readable store. `code` gets the
    // SQLite result code of a failure (SQLITE_READONLY for a file that opened read-only).
    OpenOutcome Open(const std::string& name, bool file, std::string& error) {
        int rc = sqlite3_open_v2(name.c_str(), &conn,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, error);
        sqlite3_extended_result_codes(conn, 1);
        sqlite3_busy_timeout(conn, kOpenBusyTimeoutMs);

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
            code = SQLITE_READONLY;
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
        sqlite3_busy_timeout(conn, kWriteBusyTimeoutMs);
        return OpenOutcome::Ok;
    }

    // Opens a file only to read it (it cannot be written now); true when it could be. Immutable:
    // without the shared-memory index, which a folder that cannot be written cannot hold (only
    // right when there is no journal to apply).
    bool OpenReadOnly(const std::string& name, bool immutable, std::string& error) {
        std::string uri = "file:";
        for (char ch : name) {
            if (ch == '%' || ch == '?' || ch == '#') {
                static const char* const kHex = "0123456789ABCDEF";
                uri += '%';
                uri += kHex[(static_cast<unsigned char>(ch) >> 4) & 15];
                uri += kHex[static_cast<unsigned char>(ch) & 15];
            } else {
                uri += ch;
            }
        }
        if (immutable) uri += "?immutable=1";
        int rc = sqlite3_open_v2(uri.c_str(), &conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(conn, 1);
            sqlite3_busy_timeout(conn, kOpenBusyTimeoutMs);
            return true;
        }
        Fail(rc, error);
        return false;
    }

    // Runs a fixed statement that returns no rows.
    int Exec(const char* sql) { return sqlite3_exec(conn, sql, nullptr, nullptr, nullptr); }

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
    int code = SQLITE_OK;  // the result code of the last failed Open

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
        code = rc;
        return OpenOutcome::Failed;
    }
    OpenOutcome Classify(int rc, std::string& error, bool schemaStage = false) {
        error = sqlite3_errmsg(conn);
        code = rc;
        return MeansNotAStore(rc, schemaStage) ? OpenOutcome::NotAStore : OpenOutcome::Failed;
    }
};

// ---- the WAL check ----

namespace {

uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t Le32(const unsigned char* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

// SQLite's WAL checksum: pairs of 32-bit words, big- or little-endian as the header's magic says,
// running on from `s`.
void WalChecksum(bool bigEndian, const unsigned char* p, size_t n, uint32_t s[2]) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint32_t x0 = bigEndian ? Be32(p + i) : Le32(p + i);
        uint32_t x1 = bigEndian ? Be32(p + i + 4) : Le32(p + i + 4);
        s[0] += x0 + s[1];
        s[1] += x1 + s[0];
    }
}

// What is wrong with a WAL journal that SQLite would quietly not apply (all of it for a bad header,
// the frames from the first bad one on), or "" when it is sound. Frames of an older generation
// after the current ones (other salts) are normal and not looked at.
std::string WalDamage(const std::string& wal) {
    if (wal.size() < 32) return "shorter than its header";
    const auto* b = reinterpret_cast<const unsigned char*>(wal.data());
    uint32_t magic = Be32(b);
    if (magic != 0x377f0682 && magic != 0x377f0683) return "not a WAL header";
    const bool bigEndian = magic == 0x377f0683;
    uint32_t pageSize = Be32(b + 8);
    if (Be32(b + 4) != 3007000 || pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return "a header SQLite cannot use";
    uint32_t sum[2] = {0, 0};
    WalChecksum(bigEndian, b, 24, sum);
    if (sum[0] != Be32(b + 24) || sum[1] != Be32(b + 28)) return "the header's checksum does not match";
    const size_t frameSize = 24 + size_t(pageSize);
    size_t frame = 0;
    for (size_t at = 32; at + frameSize <= wal.size(); at += frameSize, ++frame) {
        const unsigned char* f = b + at;
        if (Be32(f + 8) != Be32(b + 16) || Be32(f + 12) != Be32(b + 20)) break;  // an older generation
        WalChecksum(bigEndian, f, 8, sum);
        WalChecksum(bigEndian, f + 24, pageSize, sum);
        if (sum[0] != Be32(f + 16) || sum[1] != Be32(f + 20))
            return "frame " + std::to_string(frame + 1) + "'s checksum does not match; it and the frames after it";
    }
    return "";
}

}  // namespace

// ---- opening ----

namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// A damaged journal is read before SQLite opens the store: SQLite skips what it cannot apply
// without a word and resets the file at its next write, which would lose the evidence.
struct WalCheck {
    std::string bytes, damage;  // damage: "" when sound or absent
};
WalCheck CheckWal(const std::string& path) {
    WalCheck c;
    std::error_code ec;
    const std::string wal = path + "-wal";
    if (!fs::is_regular_file(wal, ec) || fs::file_size(wal, ec) == 0) return c;
    c.bytes = ReadAll(wal);
    if (!c.bytes.empty()) c.damage = WalDamage(c.bytes);
    return c;
}
// ... and once the store is open, said in the log and kept beside it.
void KeepDamagedWal(const std::string& path, const WalCheck& c) {
    const std::string wal = path + "-wal";
    std::string copy;
    for (int n = 1;; ++n) {
        copy = wal + ".damaged-" + std::to_string(n);
        if (!Exists(copy)) break;
    }
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    out.close();
    Log::line("store: " + wal + " is damaged (" + c.damage + " were not applied); " +
              (out ? "kept a copy at " + copy : "could not keep a copy at " + copy));
}

// Why the file does not take writes, in words for the player.
std::string ReasonFor(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH: return "the profile file cannot be written";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the profile is in use by another program";
        case SQLITE_CANTOPEN: return "the profile file cannot be opened";
        case SQLITE_IOERR: return "the disk reports an error";
        default: return "the profile file cannot be written";
    }
}

// Copies every entry of a store file's kv table into the in-memory store (the file may be read-only).
bool LoadEntries(sqlite3* from, sqlite3* to, sqlite3_stmt* put, std::string& error) {
    sqlite3_stmt* all = nullptr;
    int rc = sqlite3_prepare_v2(from, "SELECT key, type, value FROM kv", -1, &all, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(from);
        // A store that never got its table holds no profile.
        return std::string(error).find("no such table") != std::string::npos;
    }
    sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        sqlite3_bind_value(put, 1, sqlite3_column_value(all, 0));
        sqlite3_bind_value(put, 2, sqlite3_column_value(all, 1));
        sqlite3_bind_value(put, 3, sqlite3_column_value(all, 2));
        sqlite3_step(put);
        sqlite3_reset(put);
    }
    sqlite3_clear_bindings(put);
    sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(from);
    sqlite3_finalize(all);
    return rc == SQLITE_DONE;
}

long long CountEntries(sqlite3* conn) {
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(conn, "SELECT count(*) FROM kv", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

}  // namespace

KeyValueStore::KeyValueStore(std::unique_ptr<Db> db, std::string path)
    : db_(std::move(db)), path_(std::move(path)) {}

KeyValueStore::~KeyValueStore() {
    if (!saving() && !neverWrite_) RetrySaving(true);  // a last try: the disk may have room now
    if (!saving() && unsavedEntries() > 0)
        Log::line("store: " + path_ + ": " + std::to_string(unsavedEntries()) +
                  " changed entries of this session could not be saved: " + notSaving_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
    if (path.empty()) {  // SQLite would open a private temporary file that vanishes on close
        Log::line("store: no store path given");
        return nullptr;
    }
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // Not a passing trouble: a folder where the file should be, or a file where its folder should.
    if (fs::is_directory(path, ec) || (!parent.empty() && Exists(parent) && !fs::is_directory(parent, ec))) {
        Log::line("store: cannot open " + path + ": " + (fs::is_directory(path, ec) ? "it is a folder" : "its folder is a file"));
        return nullptr;
    }
    auto store = OpenInMemory();
    if (!store) return nullptr;
    store->path_ = path;
    const WalCheck wal = CheckWal(path);

    std::string error;
    auto file = std::make_unique<Db>();
    OpenOutcome outcome = OpenOutcome::NotAStore;
    if (HasForeignHeader(path))
        error = "file is not a database";
    else
        outcome = file->Open(path, true, error);
    if (outcome == OpenOutcome::NotAStore) {
        file.reset();  // close the file before renaming it
        std::string aside, moveError;
        if (!MoveAside(path, aside, moveError)) {
            Log::line("store: " + path + " is not a readable store (" + error +
                      ") and could not be moved aside: " + moveError);
            store->neverWrite_ = true;
            store->NotSaving("the profile file is damaged", moveError);
            return store;
        }
        Log::line("store: " + path + " is not a readable store (" + error + "); moved it to " + aside +
                  " and started a new store");
        file = std::make_unique<Db>();
        outcome = file->Open(path, true, error);
    } else if (!wal.damage.empty()) {
        KeepDamagedWal(path, wal);  // a store whose last commits were lost: say so
    }
    if (outcome == OpenOutcome::Ok) {
        std::string loadError;
        if (LoadEntries(file->conn, store->db_->conn, store->db_->put, loadError)) {
            store->file_ = std::move(file);
            return store;
        }
        error = loadError;
        file->code = SQLITE_IOERR;
    }
    // The file cannot be written now. What can be read is shown; writes wait for the file.
    const int code = file ? file->code : SQLITE_CANTOPEN;
    std::string readError;
    auto readAll = [&](bool immutable) {
        Db reader;
        return reader.OpenReadOnly(path, immutable, readError) &&
               LoadEntries(reader.conn, store->db_->conn, store->db_->put, readError);
    };
    std::error_code sizeError;
    const bool noJournal = !Exists(path + "-wal") || fs::file_size(path + "-wal", sizeError) == 0;
    if (readAll(false) || (noJournal && readAll(true))) {
        store->fileKnown_ = true;
    } else {
        // Nothing could be read: a missing file in a folder that cannot be written is an empty
        // profile; anything else is a profile this session has not seen.
        store->fileKnown_ = !Exists(path);
        Log::line("store: cannot read " + path + ": " + readError);
    }
    store->lastAttempt_ = Clock::now();
    store->NotSaving(ReasonFor(code), error);
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenUnsaved(const std::string& reason) {
    auto store = OpenInMemory();
    if (store) {
        store->neverWrite_ = true;
        store->notSaving_ = reason;
    }
    return store;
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
    if (ok) {
        (levels_.empty() ? dirty_ : txDirty_).insert(key);
        if (levels_.empty()) Persist(false);
        return;
    }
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
    if (db_->Step(db_->delAll) != SQLITE_OK) return WriteDone(false, "*");
    // Everything goes: the file is emptied first, then what is written after lands.
    if (levels_.empty()) {
        dirty_.clear();
        dirtyAll_ = true;
        Persist(false);
    } else {
        txDirty_.clear();
        txDirtyAll_ = true;
    }
}

// ---- transactions ----

KeyValueStore::Transaction KeyValueStore::Begin(Commit commit) {
    sqlite3_stmt* stmt = levels_.empty() ? db_->begin : db_->savepoint;
    if (levels_.empty()) {
        doomed_ = false;
        durable_ = false;
        txDirty_.clear();
        txDirtyAll_ = false;
    }
    if (commit == Commit::Durable) durable_ = true;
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
        if (db_->Step(db_->commit) == SQLITE_OK) {
            // Committed in memory: now the file, with what the transaction changed.
            if (txDirtyAll_) {
                dirty_.clear();
                dirtyAll_ = true;
            }
            dirty_.insert(txDirty_.begin(), txDirty_.end());
            txDirty_.clear();
            txDirtyAll_ = false;
            Persist(durable_);
            return true;
        }
        Log::line("store: commit failed, transaction rolled back: " + db_->Message());
    } else if (keep) {
        Log::line("store: transaction rolled back because a step inside it failed");
    }
    if (db_->InTransaction()) db_->Step(db_->rollback);
    doomed_ = false;
    txDirty_.clear();
    txDirtyAll_ = false;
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

// ---- writing through to the file ----

void KeyValueStore::NotSaving(const std::string& reason, const std::string& detail) {
    if (reason == notSaving_) return;
    notSaving_ = reason;
    Log::line("store: " + path_ + ": progress is not being saved: " + reason + (detail.empty() ? "" : " (" + detail + ")") +
              (neverWrite_ ? "" : "; changes are kept and written when the file takes them"));
}

void KeyValueStore::Persist(bool durable) {
    if (path_.empty()) {  // an in-memory store has nowhere else to be
        dirty_.clear();
        dirtyAll_ = false;
        return;
    }
    durableOwed_ = durableOwed_ || durable;
    if (dirty_.empty() && !dirtyAll_) {
        durableOwed_ = false;  // nothing changed: nothing to sync
        return;
    }
    if (neverWrite_) return;
    // While the file refuses writes, each write does not try again: a locked file would cost every
    // one of them its busy wait. RetrySaving comes round once a second.
    const auto now = Clock::now();
    if (!saving() && now - lastAttempt_ < kRetryInterval) return;
    lastAttempt_ = now;
    if (!file_ && !ReopenFile()) return;
    if (!WriteThrough(durableOwed_)) return;
    if (!saving()) Log::line("store: " + path_ + ": saving again; the changes kept since are written");
    notSaving_.clear();
    dirty_.clear();
    dirtyAll_ = false;
    durableOwed_ = false;
}

void KeyValueStore::RetrySaving(bool now) {
    if (saving() || neverWrite_) return;
    if (now) lastAttempt_ = {};
    Persist(false);
}

// Writes every dirty key's value as the in-memory store holds it (or its absence) in one file
// transaction, so what belonged together lands together. Durable: the commit syncs the journal.
bool KeyValueStore::WriteThrough(bool durable) {
    Db& f = *file_;
    // Set before the transaction begins: SQLite takes a commit's sync setting at its start.
    if (durable) f.Exec("PRAGMA synchronous=FULL");
    int rc = f.Step(f.begin);
    if (rc == SQLITE_OK && dirtyAll_) rc = f.Step(f.delAll);
    for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
        StatementUse use{db_->get};
        int type = 0;
        if (Lookup(db_->get, *it, type)) {
            BindText(f.put, 1, *it);
            sqlite3_bind_int(f.put, 2, type);
            sqlite3_bind_value(f.put, 3, sqlite3_column_value(db_->get, 1));
            rc = f.Step(f.put);
        } else {
            BindText(f.del, 1, *it);
            rc = f.Step(f.del);
        }
    }
    if (rc == SQLITE_OK) rc = f.Step(f.commit);
    if (durable) f.Exec("PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) {
        std::string detail = f.Message();
        if (f.InTransaction()) f.Step(f.rollback);
        NotSaving(ReasonFor(rc), detail);
        return false;
    }
    // The sync above made it durable; moving the journal into the main file (two more syncs)
    // waits for the next scene change, where a frame is long anyway.
    return true;
}

// Opens the file again for writing after it could not be opened, or only read.
bool KeyValueStore::ReopenFile() {
    if (HasForeignHeader(path_)) {
        NotSaving("the profile file is damaged", "it is not a store any more");
        return false;
    }
    auto f = std::make_unique<Db>();
    std::string error;
    if (f->Open(path_, true, error) != OpenOutcome::Ok) {
        NotSaving(ReasonFor(f->code), error);
        return false;
    }
    if (!fileKnown_) {
        if (CountEntries(f->conn) != 0) {
            // Writing this session's entries would mix them into a profile it never saw.
            neverWrite_ = true;
            notSaving_.clear();
            NotSaving("the profile could not be read when the game started", "");
            return false;
        }
        fileKnown_ = true;
    }
    file_ = std::move(f);
    return true;
}

void KeyValueStore::Checkpoint() {
    if (file_ && saving()) CheckpointFile();
}

void KeyValueStore::CheckpointFile() {
    int rc = sqlite3_wal_checkpoint_v2(file_->conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        Log::line("store: " + path_ + ": checkpoint failed: " + file_->Message());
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
