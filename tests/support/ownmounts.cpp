/*
 * Forks a child, moves it into a mount namespace of its own and runs body there, with the exit
 * status carrying the answer back. The mount helpers act on the namespace of the process that
 * calls them, so they belong inside body.
 */
#include "ownmounts.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Differs from 0 and 1, the child's codes for body's result, so a refused namespace is not taken
// for a failed test.
constexpr int kNoNamespace = 77;

bool writeFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The text goes out in one write, because the kernel accepts a uid_map or gid_map only once.
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// A user namespace in which this user is itself, and may mount in its own mount namespace.
bool enterUserNamespace() {
    // Both ids are read before unshare; in the new namespace they would show as the overflow id
    // until the maps are written.
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray gid = QByteArray::number(::getgid());
    // setgroups must be denied before an unprivileged process may write gid_map. A map line holds
    // the inside id, the outside id and a count, so "1000 1000 1" maps user 1000 to itself.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeFile("/proc/self/setgroups", "deny") &&
           writeFile("/proc/self/uid_map", uid + ' ' + uid + " 1") &&
           writeFile("/proc/self/gid_map", gid + ' ' + gid + " 1");
}

bool enterMountNamespace() {
    const bool entered = ::geteuid() == 0 ? ::unshare(CLONE_NEWNS) == 0 : enterUserNamespace();
    // Nothing mounted here may reach the namespace the tests run in.
    return entered && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

std::optional<bool> WithOwnMounts(const std::function<bool()>& body) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (!enterMountNamespace())
            ::_exit(kNoNamespace);
        const bool ok = body();
        // _exit does not empty the stdio buffers, so body's messages would be lost without this.
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
        return std::nullopt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool BindMount(const QString& what, const QString& where) {
    const bool ok = ::mount(QFile::encodeName(what).constData(),
                            QFile::encodeName(where).constData(), nullptr, MS_BIND, nullptr) == 0;
    if (!ok)
        std::perror("mount --bind");
    return ok;
}

bool MountScratchFileSystem(const QString& where) {
    const bool ok =
        ::mount("samflyt-test", QFile::encodeName(where).constData(), "tmpfs", 0, "size=1m") == 0;
    if (!ok)
        std::perror("mount tmpfs");
    return ok;
}
