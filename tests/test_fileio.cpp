// The platform's file layer: names as bytes, whole-file reads, atomic writes.
#include "support/faultyfile.h"
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class FileIo : public UnitTest {
protected:
    QString folder() const { return env.path(u"filer"_s); }
    QString file() const { return folder() + u"/fil.ini"_s; }
    QStringList entries() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST(FileNames, EveryByteSurvivesTheWayIntoTextAndBack) {
    const QList<QByteArray> names = {
        "plain.txt",
        "bl\xC3\xA5.txt" /* UTF-8 */,
        "bl\xE5.txt" /* Latin-1 */,
        "\xC3",
        "\xF0\x9F\x98\x80" /* one emoji */,
        "\xED\xA0\x80" /* an encoded surrogate, which UTF-8 forbids */,
        "\xC0\xAF" /* an overlong slash */,
        "\xFF\xFE\x80",
    };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        EXPECT_EQ(platform::EncodeName(platform::DecodeName(name)), name);
    }
    EXPECT_EQ(platform::DecodeName("bl\xC3\xA5"), u"blå"_s);
    EXPECT_EQ(platform::EncodeName(u"blå"_s), QByteArray("bl\xC3\xA5"));
}

TEST_F(FileIo, OnlyPlainFilesAreReadWhole) {
    env.mkdir(u"filer/mappe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + u"/fifo"_s).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, folder() + u"/null"_s));
    env.write(u"filer/lukket"_s, "hemmelig");
    ::chmod(QFile::encodeName(folder() + u"/lukket"_s).constData(), 0200);
    env.write(u"filer/vanlig"_s, "innhold");
    struct Case {
        QString name;
        platform::ReadOutcome outcome;
    };
    const std::vector<Case> cases = {
        {u"vanlig"_s, platform::ReadOutcome::Read},
        {u"finnes-ikke"_s, platform::ReadOutcome::Missing},
        {u"mappe"_s, platform::ReadOutcome::Unreadable},
        {u"fifo"_s, platform::ReadOutcome::Unreadable},
        {u"null"_s, platform::ReadOutcome::Unreadable},
        {u"lukket"_s, platform::ReadOutcome::Unreadable}, // for root as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QByteArray bytes = "gammelt";
        QString reason;
        EXPECT_EQ(platform::ReadWholeFile(folder() + u'/' + c.name, bytes, &reason), c.outcome);
        EXPECT_EQ(bytes, c.outcome == platform::ReadOutcome::Read ? "innhold" : "");
        EXPECT_EQ(reason.isEmpty(), c.outcome != platform::ReadOutcome::Unreadable);
    }
}

// Through a chain of links the final file is replaced; every link stays a link.
TEST_F(FileIo, AWriteThroughLinksReplacesTheFinalFile) {
    env.write(u"filer/ekte/fil.ini"_s, "gammel");
    ASSERT_TRUE(QFile::link(u"ekte/fil.ini"_s, folder() + u"/mellom"_s)); // relative
    ASSERT_TRUE(QFile::link(folder() + u"/mellom"_s, file()));
    ASSERT_TRUE(platform::WriteFileAtomically(file(), "ny"));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_TRUE(QFileInfo(folder() + u"/mellom"_s).isSymLink());
    EXPECT_EQ(env.read(u"filer/ekte/fil.ini"_s), QByteArray("ny"));

    // A link that leads nowhere yet: the file is made where it points.
    ASSERT_TRUE(QFile::link(u"ekte/ny.ini"_s, folder() + u"/til-ny"_s));
    ASSERT_TRUE(platform::WriteFileAtomically(folder() + u"/til-ny"_s, "laget"));
    EXPECT_TRUE(QFileInfo(folder() + u"/til-ny"_s).isSymLink());
    EXPECT_EQ(env.read(u"filer/ekte/ny.ini"_s), QByteArray("laget"));

    // A loop of links is an error, not a file.
    ASSERT_TRUE(QFile::link(folder() + u"/b"_s, folder() + u"/a"_s));
    ASSERT_TRUE(QFile::link(folder() + u"/a"_s, folder() + u"/b"_s));
    QString error;
    EXPECT_FALSE(platform::WriteFileAtomically(folder() + u"/a"_s, "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A disk that fills up or fails on the way: the old file stays whole and nothing is left beside it.
TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndNothingElse) {
    env.write(u"filer/fil.ini"_s, "gammel");
    const QByteArray big(300000, 'x');
    struct Case {
        const char* what;
        FaultyFile::Faults faults;
        bool written;
    };
    const std::vector<Case> cases = {
        {"a full disk at the start", {.writeFailsAfter = 0, .error = ENOSPC}, false},
        {"a full disk half way", {.writeFailsAfter = 150000, .error = ENOSPC}, false},
        {"an I/O error near the end", {.writeFailsAfter = 299999, .error = EIO}, false},
        {"one byte at a time", {.shortWrites = true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.write(u"filer/fil.ini"_s, "gammel");
        bool ok;
        QString error;
        {
            FaultyFile faulty(file(), c.faults);
            ok = platform::WriteFileAtomically(file(), big, &error);
        }
        EXPECT_EQ(ok, c.written) << error.toStdString();
        EXPECT_EQ(env.read(u"filer/fil.ini"_s), c.written ? big : QByteArray("gammel"));
        EXPECT_EQ(entries(), QStringList{u"fil.ini"_s});
        if (!c.written) {
            EXPECT_EQ(error, platform::ErrorText(c.faults.error));
        }
    }
}

// A program killed while it writes leaves the old file and no half-written one beside it: the new
// bytes go to a file without a name until they are all there.
TEST_F(FileIo, AProgramKilledWhileItWritesLeavesNothingBehind) {
    env.write(u"filer/fil.ini"_s, "gammel");
    for (const qsizetype killedAfter : {qsizetype(0), qsizetype(1), qsizetype(65536)}) {
        SCOPED_TRACE(killedAfter);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes until the given byte, tells the parent, and waits there to be killed.
            platform::FileCalls calls = platform::FileSystem().get();
            const auto real = calls.write;
            qsizetype done = 0;
            calls.write = [&](int fd, const void* data, size_t n) -> ssize_t {
                if (done >= killedAfter) {
                    (void)!::write(ready[1], "x", 1);
                    ::pause();
                }
                const ssize_t put = real(fd, data, std::min<size_t>(n, 4096));
                done += put;
                return put;
            };
            const auto scoped = platform::FileSystem().replace(calls);
            platform::WriteFileAtomically(file(), QByteArray(1 << 20, 'n'));
            ::_exit(0);
        }
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(env.read(u"filer/fil.ini"_s), QByteArray("gammel"));
        EXPECT_EQ(entries(), QStringList{u"fil.ini"_s});
    }
}
