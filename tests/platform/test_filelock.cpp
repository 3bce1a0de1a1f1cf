// Keeping the family's runs apart: the lock on a file's folder, and names compared by place.
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/names.h"

#include <QFile>

#include <cerrno>
#include <optional>
#include <sys/file.h>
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
        counted.emplace(platform::LockSystem(), calls);
    }
    QString file() const { return env.path(u"mappe/morvikan.ini"_s); }

    std::vector<milliseconds> pauses;
    std::function<void()> onPause;
    const platform::LockCalls real = platform::LockSystem().get();
    platform::LockCalls calls = real; // pauses counted, not waited
    std::optional<platform::Seam<platform::LockCalls>::Scoped> counted;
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
    noLocks.open = [&](const char* path, int flags) {
        ++opened;
        return calls.open(path, flags);
    };
    int closed = 0;
    noLocks.close = [&](int fd) {
        ++closed;
        return calls.close(fd);
    };
    const auto scoped = platform::LockSystem().replace(noLocks);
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
    const QByteArray folder = QFile::encodeName(env.path(u"mappe"_s));
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const auto waitForReal = platform::LockSystem().replace(real);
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
