#include "app/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ps::app {

#ifdef __EMSCRIPTEN__

// The page's data folder lives in memory and is copied to IndexedDB; a lock file would only be
// copied along.
DataFolderLockResult LockDataFolder(const std::filesystem::path&, std::string&) {
    return DataFolderLockResult::Held;
}

#else

namespace {

struct HeldLock {
    dev_t device;
    ino_t inode;
    int fd;
};

// The locks of this process, open until it exits (a second flock of the same file through
// another descriptor would fail against our own).
std::vector<HeldLock>& Held() {
    static std::vector<HeldLock> held;
    return held;
}

}  // namespace

DataFolderLockResult LockDataFolder(const std::filesystem::path& dataDir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "propstorm.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A read-only folder may still hold the file from an earlier run; flock needs no write access.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return DataFolderLockResult::NotLockable;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        for (const HeldLock& lock : Held())
            if (lock.device == st.st_dev && lock.inode == st.st_ino) {
                ::close(fd);
                return DataFolderLockResult::Held;
            }
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) return DataFolderLockResult::InUse;
        error = file.string() + ": " + std::strerror(why);
        return DataFolderLockResult::NotLockable;
    }
    Held().push_back({st.st_dev, st.st_ino, fd});
    return DataFolderLockResult::Held;
}

#endif

}  // namespace ps::app
