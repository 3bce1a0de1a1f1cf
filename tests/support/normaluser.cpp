/*
 * Runs a test body without root's rights, forking first when the process is root. The child's
 * verdict comes back as its exit status alone, so variables that body changes there keep their old
 * values in the parent.
 */
#include "normaluser.h"

#include <QDirIterator>
#include <QFile>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

void openToEveryone(const QString& root) {
    ::chmod(QFile::encodeName(root).constData(), 0777);
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::chmod(QFile::encodeName(it.next()).constData(), 0777);
}

} // namespace

bool AsNormalUser(const QString& open, const std::function<bool()>& body) {
    if (::geteuid() != 0)
        return body();
    openToEveryone(open);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Groups go first: once setuid has given up root, the other two calls would be refused. If
        // a step fails, body is not run and the result is false.
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AsEveryUser(const QString& open, const std::function<bool()>& body) {
    // Stored first, so the second run takes place even when this one fails.
    const bool here = body();
    return AsNormalUser(open, body) && here;
}

bool Check(bool ok, const char* what) {
    if (!ok)
        std::fprintf(stderr, "did not hold: %s\n", what);
    return ok;
}
