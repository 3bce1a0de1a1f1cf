// Keeping the family's runs apart: the lock on a file's folder, and names compared by place.
#include "support/failingcall.h"
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/names.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <grp.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::FolderLock;
using platform::LockKind;
using std::chrono::milliseconds;

namespace {

class FolderLocks : public UnitTest {
protected:
    FolderLocks() {
        env.mkdir(u"mappe"_s);
        calls.pause = [this](milliseconds span) {
            pauses.push_back(span);
            if (onPause)
                onPause();
        };
        counted.emplace(platform::FileSystem(), calls);
    }
    QString file() const { return env.path(u"mappe/morvikan.ini"_s); }

    std::vector<milliseconds> pauses;
    std::function<void()> onPause;
    const platform::FileCalls real = platform::FileSystem().get();
    platform::FileCalls calls = real; // pauses counted, not waited
    std::optional<platform::Seam<platform::FileCalls>::Scoped> counted;
};

milliseconds total(const std::vector<milliseconds>& spans) {
    milliseconds sum{0};
    for (const milliseconds span : spans)
        sum += span;
    return sum;
}

} // namespace

// Readers share the lock, a writer has it alone; the file need not exist, as the folder is locked.
TEST_F(FolderLocks, ReadersShareAndAWriterIsAlone) {
    struct Case {
        const char* what;
        LockKind first;
        LockKind second;
        bool together;
    };
    const std::vector<Case> cases = {
        {"two readers", LockKind::Shared, LockKind::Shared, true},
        {"a reader, then a writer", LockKind::Shared, LockKind::Exclusive, false},
        {"a writer, then a reader", LockKind::Exclusive, LockKind::Shared, false},
        {"two writers", LockKind::Exclusive, LockKind::Exclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pauses.clear();
        const FolderLock first(file(), c.first, {});
        ASSERT_TRUE(first.held());
        EXPECT_TRUE(first.failure().isEmpty());
        EXPECT_EQ(first.folder(), env.path(u"mappe"_s));
        const FolderLock second(file(), c.second, milliseconds(50));
        EXPECT_EQ(second.held(), c.together);
        if (!c.together) {
            EXPECT_EQ(total(pauses), milliseconds(50)) << "the wait is bounded, exactly";
            EXPECT_EQ(second.failure(), u"ventet 50 ms uten å få låsen"_s);
        }
    }
    const FolderLock afterwards(file(), LockKind::Exclusive, {});
    EXPECT_TRUE(afterwards.held()) << "every lock went with its holder";
}

// The pauses grow from one millisecond to twenty, and the wait ends as soon as the holder lets go.
TEST_F(FolderLocks, AWriterWaitsUntilTheHolderLetsGo) {
    std::optional<FolderLock> holder;
    holder.emplace(file(), LockKind::Exclusive, milliseconds(0));
    ASSERT_TRUE(holder->held());
    onPause = [&] {
        if (pauses.size() == 7)
            holder.reset();
    };
    const FolderLock waiting(file(), LockKind::Exclusive, platform::kSaveLockWait);
    EXPECT_TRUE(waiting.held());
    EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(1), milliseconds(2), milliseconds(4),
                                                 milliseconds(8), milliseconds(16),
                                                 milliseconds(20), milliseconds(20)}));
}

// A lock that cannot be had at all (a folder that is gone, a file system without flock) is
// reported at once, without waiting.
TEST_F(FolderLocks, ALockThatCannotBeHadIsReportedAtOnce) {
    const FolderLock gone(env.path(u"borte/morvikan.ini"_s), LockKind::Exclusive,
                          platform::kSaveLockWait);
    EXPECT_FALSE(gone.held());
    EXPECT_EQ(gone.failure(), platform::ErrorText(ENOENT));

    auto noLocks = calls;
    noLocks.flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    int opened = 0;
    noLocks.open = [&](const char* path, int flags, mode_t mode) {
        ++opened;
        return calls.open(path, flags, mode);
    };
    int closed = 0;
    noLocks.close = [&](int fd) {
        ++closed;
        return calls.close(fd);
    };
    const auto scoped = platform::FileSystem().replace(noLocks);
    const FolderLock refused(file(), LockKind::Exclusive, platform::kSaveLockWait);
    EXPECT_FALSE(refused.held());
    EXPECT_EQ(refused.failure(), platform::ErrorText(ENOLCK));
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1) << "the folder is not left open";
}

// The lock is the kernel's, so another process sees it: a child that holds it keeps a save of
// ours waiting; when it ends, the lock goes with it.
TEST_F(FolderLocks, AnotherProcessSeesTheLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const FolderLock held(file(), LockKind::Exclusive, milliseconds(0));
        (void)!::write(ready[1], held.held() ? "x" : "-", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'x');
    const auto waitForReal = platform::FileSystem().replace(real);
    {
        const FolderLock early(file(), LockKind::Shared, milliseconds(10));
        EXPECT_FALSE(early.held());
    }
    const FolderLock waiting(file(), LockKind::Exclusive, milliseconds(5000));
    EXPECT_TRUE(waiting.held());
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// The lock is taken on a file beside the settings that only its owner may open: another user who
// may open the folder (anyone may) and holds a lock on it, or on anything else there, keeps no
// run of ours waiting, and cannot open the lock file itself.
TEST_F(FolderLocks, AnotherUserCannotHoldTheLock) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's lock needs root to take";
    const QByteArray folder = QFile::encodeName(env.path(u"mappe"_s));
    const QByteArray lockFile = folder + '/' + platform::kLockFileName;
    {
        const FolderLock made(file(), LockKind::Shared, milliseconds(0));
        ASSERT_TRUE(made.held());
    }
    struct stat info {};
    EXPECT_EQ(::stat(lockFile.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(info.st_uid, ::geteuid());
    for (const QByteArray& path : {QFile::encodeName(env.path(QString())), folder})
        ::chmod(path.constData(), 0755);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char verdict = 'x';
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            verdict = 'u';
        const int onFolder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        if (onFolder < 0 || ::flock(onFolder, LOCK_EX) != 0)
            verdict = 'f';
        if (::open(lockFile.constData(), O_RDONLY) >= 0 || errno != EACCES)
            verdict = 'o';
        (void)!::write(ready[1], &verdict, 1);
        (void)!::read(done[0], &verdict, 1); // holds on until the parent is through
        ::_exit(0);
    }
    char verdict = 0;
    ASSERT_EQ(::read(ready[0], &verdict, 1), 1);
    EXPECT_EQ(verdict, 'x') << "u: could not become nobody, f: no lock on the folder, o: opened";
    const FolderLock save(file(), LockKind::Exclusive, platform::kSaveLockWait);
    EXPECT_TRUE(save.held()) << save.failure().toStdString();
    EXPECT_TRUE(pauses.empty());
    (void)!::write(done[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (const int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

// A lock file that is not the running user's own, or a folder in its place, is not waited for:
// whoever made it could hold it for ever. Nor is a lock file reached through another user's link.
TEST_F(FolderLocks, ALockFileOfAnotherUsersIsNotWaitedFor) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    const QString lockFile = env.path(u"mappe/"_s) + QLatin1String(platform::kLockFileName);
    const QByteArray native = QFile::encodeName(lockFile);
    struct Case {
        const char* what;
        std::function<void()> plant;
        QString failure;
    };
    const std::vector<Case> cases = {
        {"another user's file",
         [&] {
             env.write(u"mappe/"_s + QLatin1String(platform::kLockFileName), {});
             ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
             ::chmod(native.constData(), 0666);
         },
         u"filen "_s + lockFile + u" tilhører en annen bruker"_s},
        {"a folder", [&] { env.mkdir(u"mappe/"_s + QLatin1String(platform::kLockFileName)); },
         platform::ErrorText(EISDIR)},
        {"another user's link",
         [&] {
             env.write(u"annen.lock"_s, {});
             ASSERT_TRUE(QFile::link(env.path(u"annen.lock"_s), lockFile));
             ASSERT_EQ(::lchown(native.constData(), 65534, 65534), 0);
         },
         u"lenken "_s + lockFile + u" tilhører en annen bruker og blir ikke fulgt"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(lockFile);
        QDir(lockFile).removeRecursively();
        c.plant();
        pauses.clear();
        const FolderLock lock(file(), LockKind::Exclusive, platform::kSaveLockWait);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.failure(), c.failure);
        EXPECT_TRUE(pauses.empty());
    }
}

// Names compared by the file they lead to, also for a file that is not there yet.
TEST(Names, SamePlaceFollowsPathsAndLinksToFilesNotYetMade) {
    TestEnv env;
    env.mkdir(u"etc"_s);
    env.mkdir(u"work/under"_s);
    ASSERT_TRUE(QFile::link(env.path(u"etc"_s), env.path(u"work/lenke"_s)));
    ASSERT_TRUE(QFile::link(env.path(u"etc/KARI.INI"_s), env.path(u"work/peker"_s)));
    const QString target = env.path(u"etc/KARI.INI"_s);
    struct Case {
        QString name;
        bool same;
    };
    const std::vector<Case> cases = {
        {target, true},
        {u"../etc/KARI.INI"_s, true},
        {u"under/../../etc/./KARI.INI"_s, true},
        {u"lenke/KARI.INI"_s, true},
        {u"peker"_s, true},
        {u"../etc/kari.ini"_s, false},
        {u"../etc/KARI.INI.bak"_s, false},
        {u"KARI.INI"_s, false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(platform::SamePlace(c.name, target), c.same);
        EXPECT_EQ(platform::SamePlace(target, c.name), c.same);
    }
    env.write(u"etc/KARI.INI"_s, "[S]\r\n");
    ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                     QFile::encodeName(env.path(u"work/hard"_s)).constData()),
              0);
    EXPECT_TRUE(platform::SamePlace(u"hard"_s, target));
    EXPECT_TRUE(platform::SamePlace(u"peker"_s, target));
}

// One call of taking or letting go of the lock fails, as on a bad disk or one without locks: the
// lock is held, or it says why; either way it is let go with the object, so that the next save
// has it at once, no descriptor stays open, and the lock file stays the user's alone.
TEST_F(FolderLocks, AFailingCallLeavesTheLockHeldOrSaysWhyAndNeverStuck) {
    const QString lockFile = env.path(u"mappe/"_s) + QLatin1String(platform::kLockFileName);
    for (const LockKind kind : {LockKind::Exclusive, LockKind::Shared}) {
        for (const int error : {EIO, ENOLCK, EACCES}) {
            SCOPED_TRACE(::testing::Message()
                         << (kind == LockKind::Exclusive ? "exclusive" : "shared") << ", errno "
                         << error);
            bool held = false;
            QString failure;
            int descriptors = 0;
            const qint64 runs = SweepCalls(
                {.error = error}, [&] { descriptors = OpenDescriptors(); },
                [&] {
                    const FolderLock lock(file(), kind, milliseconds(50));
                    held = lock.held();
                    failure = lock.failure();
                },
                [&](const QString&) {
                    EXPECT_EQ(held, failure.isEmpty()) << failure.toStdString();
                    EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
                    const FolderLock next(file(), LockKind::Exclusive, milliseconds(0));
                    EXPECT_TRUE(next.held()) << next.failure().toStdString();
                    struct stat info;
                    if (::lstat(QFile::encodeName(lockFile).constData(), &info) == 0) {
                        EXPECT_TRUE(S_ISREG(info.st_mode));
                        EXPECT_EQ(info.st_mode & 0777, mode_t(0600));
                    }
                });
            // Opening, asking about and locking the file, and letting it go.
            EXPECT_GE(runs, 4);
        }
    }
}
