// A SQLite VFS for tests that forwards every call to the system's default VFS and, on demand,
// fails the way a full disk, a failing device or a read-only folder does. Install() registers it
// once as the process's default VFS, so every connection opened afterwards goes through it; it is
// never unregistered (a connection keeps pointing at its VFS), and with no fault set it changes
// nothing. Faults are atomics: a store's checkpoint worker may use the VFS while a test changes
// them.
#pragma once

#include <atomic>

namespace ps::testing {

struct Faults {
    bool diskFull =
        false;  // writes fail with SQLITE_FULL, growing the -shm with SQLITE_IOERR_SHMSIZE
    bool writeError = false;  // writes fail with SQLITE_IOERR_WRITE, syncs with SQLITE_IOERR_FSYNC
    bool readError = false;   // reads fail with SQLITE_IOERR_READ
    bool readOnly = false;    // as a read-only folder and file seen by a user who is not root
};

class FaultyVfs {
public:
    static FaultyVfs& Install();

    void Set(const Faults& faults);
    Faults Get() const;

private:
    FaultyVfs();

    std::atomic<bool> diskFull_{false};
    std::atomic<bool> writeError_{false};
    std::atomic<bool> readError_{false};
    std::atomic<bool> readOnly_{false};
};

// Sets faults while it lives (installing the VFS if needed); clears them all when it ends.
class FaultScope {
public:
    explicit FaultScope(const Faults& faults) : vfs_(FaultyVfs::Install()) { vfs_.Set(faults); }
    ~FaultScope() { vfs_.Set({}); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

    void Set(const Faults& faults) { vfs_.Set(faults); }

private:
    FaultyVfs& vfs_;
};

}  // namespace ps::testing
