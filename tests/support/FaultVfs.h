// An SQLite file layer over the system's one, for store tests: it can refuse writes as a full disk
// does, open database files read-only as a read-only file does, and cut the power: from a chosen
// write on nothing reaches the disk, and afterwards every file goes back to what it held at its
// last sync (what a disk keeps through a power cut), as SQLite's own crash tests do.
#pragma once
#include <sqlite3.h>

#include <map>
#include <string>

namespace kxtest {

class FaultVfs {
public:
    // The default file layer of SQLite while it lives (connections opened before keep theirs).
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    void SetDiskFull(bool full) { diskFull_ = full; }
    // Database files opened from now on open read-only.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // The power goes at the `n`-th write from now (1: the next one): that write and everything
    // after it fails and changes nothing.
    void CutPowerAtWrite(long n) { cutAt_ = writes_ + n; }
    bool powerCut() const { return cut_; }
    // After a cut, once every connection is closed: each database and journal file holds what it
    // held at its last sync (or when this layer first saw it), the shared-memory index is gone,
    // and the power is back.
    void RestoreAfterPowerCut();
    long writes() const { return writes_; }

    // The layer's own records (public for its callbacks).
    struct File;
    struct Image {
        bool exists = false;
        std::string bytes;
    };

private:
    static FaultVfs* self_;
    static int Open(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*);
    static int Delete(sqlite3_vfs*, const char*, int);
    static int Close(sqlite3_file*);
    static int Read(sqlite3_file*, void*, int, sqlite3_int64);
    static int Write(sqlite3_file*, const void*, int, sqlite3_int64);
    static int Truncate(sqlite3_file*, sqlite3_int64);
    static int Sync(sqlite3_file*, int);
    static int FileSize(sqlite3_file*, sqlite3_int64*);
    static int Lock(sqlite3_file*, int);
    static int Unlock(sqlite3_file*, int);
    static int CheckReservedLock(sqlite3_file*, int*);
    static int FileControl(sqlite3_file*, int, void*);
    static int SectorSize(sqlite3_file*);
    static int DeviceCharacteristics(sqlite3_file*);
    static int ShmMap(sqlite3_file*, int, int, int, void volatile**);
    static int ShmLock(sqlite3_file*, int, int, int);
    static void ShmBarrier(sqlite3_file*);
    static int ShmUnmap(sqlite3_file*, int);
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void**);
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*);

    void Track(const std::string& path);
    bool Fails(int& rc);  // counts a write; true (with rc) when it must fail

    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    sqlite3_io_methods methods_{};
    std::map<std::string, Image> durable_;  // per database and journal file: its content at the last sync
    bool diskFull_ = false, readOnly_ = false, cut_ = false;
    long writes_ = 0, cutAt_ = -1;
};

}  // namespace kxtest
