#pragma once

#include <QString>

#include <chrono>

// Keeping the family's runs apart while one of them reads a shared file and writes it back.
//
// The lock is an advisory lock (flock) on a lock file beside the file, not on the file itself: a
// save replaces the file by a rename, so a lock on the old file would guard nothing once it is
// gone, while the lock file stays. One lock file serves every file of its folder, so that the
// shared and the personal settings are guarded as one. It is the running user's own and only they
// may open it (mode 0600): anyone may open a folder, and another user holding a lock on one would
// make every run wait, while a lock file of another user's is not waited for at all. Every run of
// the program names its settings and log by the same path, so they all meet at the same lock.
namespace platform {

// Its calls to the system (open, fstat, fchmod, flock, close, and the pause between two tries) are
// those of the one table in platform/fileio.h.

// A save waits this long at most; then it goes on without the lock. A save holds the lock for
// the few milliseconds of reading and writing a small file, so only a stopped or hung sibling
// makes anyone wait that long.
inline constexpr std::chrono::milliseconds kSaveLockWait{1000};
// A plain read waits a moment only: every save replaces the file whole, so a read without the
// lock still sees a whole file but for the rare save written in place.
inline constexpr std::chrono::milliseconds kReadLockWait{100};

enum class LockKind { Shared, Exclusive };

// The lock file's name in the folder: hidden, not of the form of a temporary (platform/newfile.h),
// so that no sweep removes it, and named after the program rather than any file of the family's.
inline constexpr char kLockFileName[] = ".samflyt.lock";

// The lock of the folder holding `file`, held for the object's lifetime. When it cannot be had
// within `wait` the object holds nothing and says why; the caller goes on regardless. A lock file
// that the rule of platform/trust.h refuses, or that is not the running user's, is not waited for.
class FolderLock {
public:
    FolderLock(const QString& file, LockKind kind, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const QString& folder() const { return folder_; }
    // Why the lock is not held; empty while it is.
    const QString& failure() const { return failure_; }

private:
    QString folder_;
    QString failure_;
    int fd_ = -1;
};

} // namespace platform
