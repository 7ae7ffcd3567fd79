/*
 * Puts a layer between SQLite and its default VFS that can make chosen operations fail. Open gives
 * each file a small header whose method table leads to the functions here; they look at the
 * current faults where these matter, then forward to the real file object behind the header. The
 * constructor must fill g_real and g_faults before it registers the layer, because the callbacks
 * depend on them. Set and Get carry the fault switches between the tests and the callbacks.
 */
#include "platform/prefs/FaultyVfs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace ps::testing {
namespace {

FaultyVfs* g_faults = nullptr;
sqlite3_vfs* g_real = nullptr;  // the default VFS the shim forwards to

// Returns a copy, so a function that tests several faults should call this once and use that copy;
// a second call could see different values.
Faults Now() {
    return g_faults ? g_faults->Get() : Faults{};
}

// Each open file: our header, then the real VFS's file object right behind it.
struct ShimFile {
    // Must stay the first member: SQLite only knows the sqlite3_file pointer, reads pMethods
    // through it, and Real() casts that same pointer back to ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file)->real;
}
const sqlite3_io_methods& RealMethods(sqlite3_file* file) {
    return *Real(file)->pMethods;
}

// Only the real file is closed; the memory of both objects belongs to SQLite, so nothing is freed
// here.
int Close(sqlite3_file* f) {
    return RealMethods(f).xClose(Real(f));
}
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    if (Now().readError) return SQLITE_IOERR_READ;
    return RealMethods(f).xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    const Faults faults = Now();
    // With both faults set, the full disk wins. Either way the call returns before the real file
    // is touched, so no partial write is left behind.
    if (faults.diskFull) return SQLITE_FULL;
    if (faults.writeError) return SQLITE_IOERR_WRITE;
    return RealMethods(f).xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return RealMethods(f).xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    // A full disk does not fail a sync; only writeError does.
    if (Now().writeError) return SQLITE_IOERR_FSYNC;
    return RealMethods(f).xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return RealMethods(f).xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return RealMethods(f).xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return RealMethods(f).xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return RealMethods(f).xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return RealMethods(f).xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return RealMethods(f).xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return RealMethods(f).xDeviceCharacteristics(Real(f));
}
// Growing the shared-memory index needs disk space; mapping what is already there does not.
int ShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
    const Faults faults = Now();
    if (extend && (faults.diskFull || faults.writeError)) {
        // Asks again with extend 0. The real VFS then reports success with a null pointer for a
        // region that does not exist yet, and that case becomes the error below. A region already
        // there is mapped as usual, and a real error is passed on.
        const int rc = RealMethods(f).xShmMap(Real(f), page, pageSize, 0, out);
        if (rc != SQLITE_OK || *out) return rc;
        return SQLITE_IOERR_SHMSIZE;
    }
    return RealMethods(f).xShmMap(Real(f), page, pageSize, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return RealMethods(f).xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    RealMethods(f).xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return RealMethods(f).xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return RealMethods(f).xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return RealMethods(f).xUnfetch(Real(f), offset, p);
}

// Entries are matched by position, so their order must be that of sqlite3_io_methods. The leading
// 3 is the interface version: the Shm functions need at least 2, Fetch and Unfetch need 3.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

// A read-only folder: existing files open read-only, nothing can be created or deleted. The
// error codes are the ones the unix VFS gives for EACCES in each case.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // SQLite allocates szOsFile bytes per file, which the constructor sets to the header plus the
    // real VFS's own size, so the real object fits right after the header.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->real->pMethods = nullptr;
    // SQLite calls xClose only when pMethods is set, so the early returns below leave a file that
    // will not be closed through an unopened real object.
    file->pMethods = nullptr;
    // Temporary files come with a null name and are let through. The fault is looked at only when
    // opening or deleting, so a file already open for writing stays writable after readOnly is
    // set.
    if (name && Now().readOnly && (flags & SQLITE_OPEN_READWRITE)) {
        std::error_code ec;
        // The error_code overload does not throw, which matters because the caller is C code.
        if (!std::filesystem::exists(name, ec)) {
            const bool journal = flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL);
            return journal ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
        }
        // Exactly one access mode may be set, so READWRITE | CREATE | MAIN_DB becomes READONLY |
        // MAIN_DB. The real open then reports the read-only mode through outFlags.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    // Decided by the real pMethods and not by rc: a VFS may set it even when its open fails, and
    // SQLite then calls xClose, which has to reach the real file.
    if (shim->real->pMethods) file->pMethods = &kMethods;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (Now().readOnly) return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDir);
}
// This and the forwarders below pass g_real in place of the VFS pointer they receive, since that
// pointer is the layer's own and the real VFS expects its own structure.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
    g_real->xDlError(g_real, n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return g_real->xRandomness(g_real, n, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return g_real->xSleep(g_real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return g_real->xGetLastError(g_real, n, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) {
    return g_real->xGetSystemCall(g_real, name);
}
const char* NextSystemCall(sqlite3_vfs*, const char* name) {
    return g_real->xNextSystemCall(g_real, name);
}

}  // namespace

FaultyVfs::FaultyVfs() {
    // A null name asks for the current default. This has to come before registration, or the
    // lookup could return this layer and every call would forward to itself.
    g_real = sqlite3_vfs_find(nullptr);
    // Version 3 is required because the forwarders call xCurrentTimeInt64 (version 2) and the
    // system call functions (version 3) without checking that they exist.
    if (!g_real || g_real->iVersion < 3) std::abort();  // the unix VFS is version 3
    // Static because SQLite keeps the pointer and links the structure into its own list, so it
    // must outlive this constructor.
    static sqlite3_vfs vfs = {
        3,
        static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile,
        g_real->mxPathname,
        nullptr,
        "propstorm-faulty-test",
        nullptr,
        Open,
        Delete,
        Access,
        FullPathname,
        DlOpen,
        DlError,
        DlSym,
        DlClose,
        Randomness,
        Sleep,
        CurrentTime,
        GetLastError,
        CurrentTimeInt64,
        SetSystemCall,
        GetSystemCall,
        NextSystemCall,
    };
    g_faults = this;
    // The 1 makes this the default VFS, used by connections that name no other.
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) std::abort();
}

FaultyVfs& FaultyVfs::Install() {
    // A local static is initialised once even if threads race here, so the constructor runs a
    // single time. The object is not deleted, which keeps g_faults valid during shutdown.
    static FaultyVfs* installed = new FaultyVfs();  // lives as long as the process
    return *installed;
}

// The four stores are separate, so another thread can see a mix: going from diskFull to readOnly,
// it may briefly find neither set.
void FaultyVfs::Set(const Faults& faults) {
    diskFull_ = faults.diskFull;
    writeError_ = faults.writeError;
    readError_ = faults.readError;
    readOnly_ = faults.readOnly;
}

Faults FaultyVfs::Get() const {
    return Faults{diskFull_.load(), writeError_.load(), readError_.load(), readOnly_.load()};
}

}  // namespace ps::testing
