// The fault-injecting SQLite file layer: a pass-through to the system's, with the durable image
// of each file kept at its syncs.
#include "support/FaultVfs.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kxtest {

namespace fs = std::filesystem;

// Puts itself in front of the system's SQLite file layer and passes calls on, stepping in where a
// fault is wanted. Open gives database, WAL and journal files a path, and that path marks the
// files whose writes are counted and whose durable image is kept. The image is taken when a file
// is first seen and renewed at each successful sync. Once Fails sets cut_, writes, truncates and
// syncs of those files and all deletes are refused until RestoreAfterPowerCut puts the images
// back. File callbacks get no layer pointer and reach the object through self_, so only one may
// live at a time.
FaultVfs* FaultVfs::self_ = nullptr;

// SQLite allocates this block and sees it as a sqlite3_file, so base must stay the first member.
struct FaultVfs::File {
    sqlite3_file base;   // its methods are ours
    sqlite3_file* real;  // the system's file, allocated right after this struct
    std::string* path;   // database and journal files only; null for the others
};

namespace {
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultVfs::File*>(f)->real; }

// A file that cannot be opened gives exists = false, which on restore means the file is removed.
FaultVfs::Image ReadImage(const std::string& path) {
    FaultVfs::Image img;
    std::ifstream in(path, std::ios::binary);
    if (!in) return img;
    img.exists = true;
    img.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return img;
}
}  // namespace

FaultVfs::FaultVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    // Starting from a copy keeps the system's functions for every entry not replaced below.
    vfs_ = *real_;
    vfs_.zName = "kxfault";
    // Room for both records in one allocation: with 24 bytes for File and 120 for the system's,
    // SQLite would reserve 144.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &FaultVfs::Open;
    vfs_.xDelete = &FaultVfs::Delete;
    vfs_.pAppData = this;
    // Version 3 tells SQLite that the shared-memory methods (from 2) and the fetch methods (from
    // 3) are present.
    methods_.iVersion = 3;
    methods_.xClose = &FaultVfs::Close;
    methods_.xRead = &FaultVfs::Read;
    methods_.xWrite = &FaultVfs::Write;
    methods_.xTruncate = &FaultVfs::Truncate;
    methods_.xSync = &FaultVfs::Sync;
    methods_.xFileSize = &FaultVfs::FileSize;
    methods_.xLock = &FaultVfs::Lock;
    methods_.xUnlock = &FaultVfs::Unlock;
    methods_.xCheckReservedLock = &FaultVfs::CheckReservedLock;
    methods_.xFileControl = &FaultVfs::FileControl;
    methods_.xSectorSize = &FaultVfs::SectorSize;
    methods_.xDeviceCharacteristics = &FaultVfs::DeviceCharacteristics;
    methods_.xShmMap = &FaultVfs::ShmMap;
    methods_.xShmLock = &FaultVfs::ShmLock;
    methods_.xShmBarrier = &FaultVfs::ShmBarrier;
    methods_.xShmUnmap = &FaultVfs::ShmUnmap;
    // No memory-mapped reads: every read comes through Read.
    methods_.xFetch = &FaultVfs::Fetch;
    methods_.xUnfetch = &FaultVfs::Unfetch;
    self_ = this;
    sqlite3_vfs_register(&vfs_, 1);
}

// Open files point to methods_ inside this object, so connections made through it must be closed
// before it goes.
FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    self_ = nullptr;
}

void FaultVfs::Track(const std::string& path) {
    // An image already held is kept: a file reopened with unsynced writes must not have them
    // counted as durable.
    if (!durable_.count(path)) durable_[path] = ReadImage(path);
}

bool FaultVfs::Fails(int& rc) {
    ++writes_;
    // With writes_ at 5, CutPowerAtWrite(1) sets cutAt_ to 6 and the next write, raising the count
    // to 6, cuts the power. A cutAt_ of -1 means no cut is planned. Refused writes are counted
    // too, and a cut takes precedence over a full disk.
    if (!cut_ && cutAt_ > 0 && writes_ >= cutAt_) cut_ = true;
    if (cut_) {
        rc = SQLITE_IOERR_WRITE;
        return true;
    }
    if (diskFull_) {
        rc = SQLITE_FULL;
        return true;
    }
    return false;
}

void FaultVfs::RestoreAfterPowerCut() {
    for (auto& [path, img] : durable_) {
        std::error_code ec;
        if (img.exists)
            std::ofstream(path, std::ios::binary | std::ios::trunc).write(img.bytes.data(),
                                                                          static_cast<std::streamsize>(img.bytes.size()));
        else
            fs::remove(path, ec);
        fs::remove(path + "-shm", ec);  // never synced: a power cut takes it
    }
    // Files opened after this are imaged afresh from the restored content; writes_ runs on, as cut
    // points are set relative to it.
    durable_.clear();
    cut_ = false;
    cutAt_ = -1;
}

int FaultVfs::Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultVfs* me = static_cast<FaultVfs*>(vfs->pAppData);
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->path = nullptr;
    const bool tracked = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL));
    // CREATE goes together with READWRITE, since SQLite allows it only with that flag. The
    // system's open then fills outFlags from the reduced flags.
    if (me->readOnly_ && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    // Gets the system's own vfs, not ours, whose pAppData points to this object.
    int rc = me->real_->xOpen(me->real_, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // Null methods tell SQLite that there is nothing to close, so Close is not called for this
        // file.
        f->base.pMethods = nullptr;
        return rc;
    }
    if (tracked) {
        f->path = new std::string(name);
        me->Track(*f->path);
    }
    f->base.pMethods = &me->methods_;
    return SQLITE_OK;
}

int FaultVfs::Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    FaultVfs* me = static_cast<FaultVfs*>(vfs->pAppData);
    if (me->cut_) return SQLITE_IOERR_DELETE;
    int rc = me->real_->xDelete(me->real_, name, syncDir);
    // A deletion counts as durable at once, whatever syncDir says: the empty image makes a restore
    // remove the file.
    if (rc == SQLITE_OK && me->durable_.count(name)) me->durable_[name] = Image{};
    return rc;
}

int FaultVfs::Close(sqlite3_file* file) {
    File* f = reinterpret_cast<File*>(file);
    int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    delete f->path;
    f->path = nullptr;
    return rc;
}

int FaultVfs::Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}

int FaultVfs::Write(sqlite3_file* file, const void* buf, int n, sqlite3_int64 off) {
    File* f = reinterpret_cast<File*>(file);
    int rc = SQLITE_OK;
    // Files without a path, such as temporary ones, are neither counted nor refused.
    if (f->path && self_->Fails(rc)) return rc;
    return f->real->pMethods->xWrite(f->real, buf, n, off);
}

int FaultVfs::Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = reinterpret_cast<File*>(file);
    // Truncation obeys a cut but does not advance the write count, nor does a full disk stop it.
    if (f->path && self_->cut_) return SQLITE_IOERR_TRUNCATE;
    return f->real->pMethods->xTruncate(f->real, size);
}

int FaultVfs::Sync(sqlite3_file* file, int flags) {
    File* f = reinterpret_cast<File*>(file);
    if (f->path && self_->cut_) return SQLITE_IOERR_FSYNC;
    int rc = f->real->pMethods->xSync(f->real, flags);
    // Rereads the whole file, so all writes made up to this sync become part of what survives; a
    // failed sync leaves the older image in place.
    if (rc == SQLITE_OK && f->path) self_->durable_[*f->path] = ReadImage(*f->path);
    return rc;
}

int FaultVfs::FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int FaultVfs::Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int FaultVfs::Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int FaultVfs::CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FaultVfs::FileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_MMAP_SIZE) return SQLITE_NOTFOUND;  // reads stay reads
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int FaultVfs::SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int FaultVfs::DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// The shared-memory calls go straight through: they are not counted as writes and still work after
// a cut.
int FaultVfs::ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
int FaultVfs::ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void FaultVfs::ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int FaultVfs::ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

// Success with a null pointer means that no mapping is available, and SQLite falls back to xRead.
int FaultVfs::Fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
    *p = nullptr;
    return SQLITE_OK;
}
int FaultVfs::Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

}  // namespace kxtest
