#include "failingcall.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <unistd.h>

struct FailingCall::State {
    Plan plan;
    platform::FileCalls real;
    qint64 counted = 0;
    bool fired = false;
    bool writeFails = false; // after a short write: the next write fails
    QString failed;

    // True when this call must fail; name says which call it is.
    bool fails(const char* name) {
        const bool isWrite = qstrcmp(name, "write") == 0;
        if (isWrite && writeFails) {
            writeFails = plan.lasting;
            return true;
        }
        if (plan.writesOnly && !isWrite)
            return false;
        ++counted;
        if (plan.nth <= 0 || counted < plan.nth)
            return false;
        if (counted == plan.nth) {
            fired = true;
            failed = QString::fromLatin1(name);
            return true;
        }
        return plan.lasting && !plan.shortWrite;
    }
};

namespace {

using StatePtr = std::shared_ptr<FailingCall::State>;

// The real call, unless it is the one that fails: then -1 and the planned errno.
template <typename R, typename... Args>
std::function<R(Args...)> counted(const StatePtr& s, const char* name,
                                  std::function<R(Args...)> real) {
    return [s, name, real](Args... args) -> R {
        if (s->fails(name)) {
            errno = s->plan.error;
            if constexpr (std::is_pointer_v<R>)
                return nullptr;
            else
                return R(-1);
        }
        return real(args...);
    };
}

platform::FileCalls failing(const StatePtr& s) {
    const platform::FileCalls& r = s->real;
    platform::FileCalls calls;
    calls.open = counted(s, "open", r.open);
    calls.openat = counted(s, "openat", r.openat);
    calls.read = counted(s, "read", r.read);
    calls.pread = counted(s, "pread", r.pread);
    calls.rename = counted(s, "rename", r.rename);
    calls.stat = counted(s, "stat", r.stat);
    calls.lstat = counted(s, "lstat", r.lstat);
    calls.fstat = counted(s, "fstat", r.fstat);
    calls.statx = counted(s, "statx", r.statx);
    calls.readlink = counted(s, "readlink", r.readlink);
    calls.realpath = counted(s, "realpath", r.realpath);
    calls.linkat = counted(s, "linkat", r.linkat);
    calls.unlink = counted(s, "unlink", r.unlink);
    calls.unlinkat = counted(s, "unlinkat", r.unlinkat);
    calls.mkdir = counted(s, "mkdir", r.mkdir);
    calls.fchmod = counted(s, "fchmod", r.fchmod);
    calls.fchown = counted(s, "fchown", r.fchown);
    calls.ftruncate = counted(s, "ftruncate", r.ftruncate);
    calls.lseek = counted(s, "lseek", r.lseek);
    calls.fcntl = counted(s, "fcntl", r.fcntl);
    calls.flock = counted(s, "flock", r.flock);
    calls.listHidden = counted(s, "listHidden", r.listHidden);
    calls.listFolderAt = counted(s, "listFolderAt", r.listFolderAt);
    calls.dlopen = counted(s, "dlopen", r.dlopen);
    calls.pause = r.pause; // no call to fail: only the wait between two tries for a lock
    // A close that fails has closed the descriptor all the same, as the system's does.
    calls.close = [s](int fd) {
        const int closed = s->real.close(fd);
        if (s->fails("close")) {
            errno = s->plan.error;
            return -1;
        }
        return closed;
    };
    calls.write = [s](int fd, const void* data, size_t n) -> ssize_t {
        const bool wasPending = s->writeFails;
        if (!s->fails("write"))
            return s->real.write(fd, data, n);
        if (!s->plan.shortWrite || wasPending) {
            errno = s->plan.error;
            return -1;
        }
        // The planned short write: half the bytes, then the disk is full.
        s->writeFails = true;
        return s->real.write(fd, data, std::max<size_t>(n / 2, n > 0 ? 1 : 0));
    };
    return calls;
}

StatePtr makeState(const FailingCall::Plan& plan) {
    auto state = std::make_shared<FailingCall::State>();
    state->plan = plan;
    state->real = platform::FileSystem().get();
    return state;
}

} // namespace

FailingCall::FailingCall(const Plan& plan)
    : state_(makeState(plan)), scoped_(platform::FileSystem().replace(failing(state_))) {}

qint64 FailingCall::count() const {
    return state_->counted;
}

bool FailingCall::fired() const {
    return state_->fired;
}

QString FailingCall::failed() const {
    return state_->failed;
}

qint64 SweepCalls(FailingCall::Plan plan, const std::function<void()>& prepare,
                  const std::function<void()>& work,
                  const std::function<void(const QString& failed)>& check) {
    constexpr qint64 kMostCalls = 100000; // a run that never ends its calls is a fault itself
    qint64 runs = 0;
    for (plan.nth = 1; plan.nth <= kMostCalls; ++plan.nth) {
        if (prepare)
            prepare();
        QString failed;
        {
            FailingCall failing(plan);
            work();
            if (!failing.fired())
                return runs; // the run is over before its nth call
            failed = failing.failed();
        }
        ++runs;
        SCOPED_TRACE(::testing::Message() << "call " << plan.nth << " (" << failed.toStdString()
                                          << ") failed with errno " << plan.error);
        check(failed);
        if (::testing::Test::HasFatalFailure())
            return runs;
    }
    ADD_FAILURE() << "still calling after " << kMostCalls << " calls";
    return runs;
}

int OpenDescriptors() {
    // The listing's own descriptor is open while it is read, in every count alike.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}
