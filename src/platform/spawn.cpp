#include "spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";

// The file to run: a name with a slash as it is, else the first executable file of that name in
// a folder of PATH. Empty when there is none.
QByteArray findProgram(const QByteArray& program) {
    if (program.isEmpty() || program.contains('/'))
        return program;
    QByteArray path = qgetenv("PATH");
    if (path.isEmpty())
        path = kDefaultPath;
    for (const QByteArray& folder : path.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + program;
        struct stat info;
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void report(int fd, int err) {
    while (::write(fd, &err, sizeof err) < 0 && errno == EINTR) {
    }
}

// In the child: only calls that are safe between fork and exec, as another thread may have held
// a lock of the C library when the process was copied.
// With statusFd, one more process stays between: it waits for the program and writes its exit
// status there.
[[noreturn]] void runDetached(int reportFd, const char* file, char* const* argv, const char* folder,
                              int statusFd = -1) {
    ::setsid(); // out of our session: a closing terminal must not take it along
    const pid_t grandchild = ::fork();
    if (grandchild != 0) {
        if (grandchild < 0)
            report(reportFd, errno);
        ::_exit(0);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (statusFd >= 0) {
        const pid_t program = ::fork();
        if (program < 0) {
            report(reportFd, errno);
            ::_exit(127);
        }
        if (program > 0) {
            ::close(reportFd);
            int status = 0;
            while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
            }
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            report(statusFd, code);
            ::_exit(0);
        }
    }
    if (folder != nullptr && ::chdir(folder) != 0) {
        report(reportFd, errno);
        ::_exit(127);
    }
    ::execve(file, argv, environ);
    report(reportFd, errno);
    ::_exit(127);
}

} // namespace

int SpawnDetached(const QByteArray& program, const QList<QByteArray>& arguments,
                  const QByteArray& folder) {
    return SpawnWatched(program, arguments, folder, nullptr);
}

int SpawnWatched(const QByteArray& program, const QList<QByteArray>& arguments,
                 const QByteArray& folder, int* statusFd) {
    int status[2] = {-1, -1};
    if (statusFd) {
        *statusFd = -1;
        if (::pipe2(status, O_CLOEXEC) != 0)
            return errno;
    }
    const auto closeStatus = [&status] {
        for (int& fd : status) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    };
    const QByteArray file = findProgram(program);
    if (file.isEmpty()) {
        closeStatus();
        return ENOENT;
    }
    // Everything the child needs is made here: it must not allocate.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    const char* where = folder.isEmpty() ? nullptr : folder.constData();

    // The pipe closes without a word when the program runs (close-on-exec); a failure sends its
    // errno first.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        const int err = errno;
        closeStatus();
        return err;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        closeStatus();
        return err;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        if (status[0] >= 0)
            ::close(status[0]);
        runDetached(pipeFds[1], file.constData(), argv.data(), where, status[1]);
    }
    ::close(pipeFds[1]);
    if (status[1] >= 0) {
        ::close(status[1]);
        status[1] = -1;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        n = ::read(pipeFds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    if (n == ssize_t(sizeof err)) {
        closeStatus();
        return err;
    }
    if (statusFd)
        *statusFd = status[0];
    return 0;
}

} // namespace platform
