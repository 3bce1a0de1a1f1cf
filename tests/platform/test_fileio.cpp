// The platform's file layer: names as bytes, whole-file reads, atomic writes.
#include "support/failingcall.h"
#include "support/faultyfile.h"
#include "support/normaluser.h"
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/filesystem.h"
#include "platform/names.h"
#include "platform/newfile.h"
#include "platform/trust.h"
#include "textfiles/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The answers of a whole read and a whole write, in the words the cases below are put in.
enum class ReadOutcome { Missing, Read, Unreadable };

ReadOutcome readWhole(const QString& name, QByteArray& bytes, QString* reason) {
    platform::Result<QByteArray> read = platform::ReadWholeFile(name);
    bytes = read ? *read : QByteArray();
    if (read)
        return ReadOutcome::Read;
    if (platform::MissingFile(read.failure()))
        return ReadOutcome::Missing;
    *reason = platform::FailureText(read.failure());
    return ReadOutcome::Unreadable;
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr) {
    const platform::Result<void> written = platform::WriteWholeFile(path, bytes);
    if (!written && error)
        *error = platform::FailureText(written.failure());
    return written.ok();
}

struct WriteOutcome {
    int error = 0;
    bool refusedLink = false;
    QString reason;
};

WriteOutcome writeWhole(const QString& path, const QByteArray& bytes) {
    const platform::Result<void> written = platform::WriteWholeFile(path, bytes);
    if (written)
        return {};
    return {written.error(), platform::IsLinkRefusal(written.failure()),
            platform::FailureText(written.failure())};
}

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
        "\xEF\xBB\xBFmark.txt" /* a byte-order mark first */,
        "\xC3\xEF\xBB\xBF\xA3" /* a mark between the halves of a cut letter */,
    };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        EXPECT_EQ(platform::EncodeName(platform::DecodeName(name)), name);
    }
    EXPECT_EQ(platform::DecodeName("bl\xC3\xA5"), u"blå"_s);
    EXPECT_EQ(platform::EncodeName(u"blå"_s), QByteArray("bl\xC3\xA5"));
}

// The folder and last parts of a name are taken from the text as QFileInfo takes them.
TEST(FileNames, FolderAndLastPartAreQFileInfosPathAndFileName) {
    const QString names[] = {
        u"/a/b/c"_s,  u"/c"_s,     u"c"_s,       u"a/b"_s,    u"/"_s,
        u""_s,        u"a/"_s,     u"/a//b"_s,   u"//x"_s,    u"./x"_s,
        u"../x/.."_s, u"/a/b/."_s, u"rel/\\x"_s, u"/blå/ø"_s, platform::DecodeName("/bl\xE5/\xFF")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(platform::FolderPart(name).toStdString(), QFileInfo(name).path().toStdString());
        EXPECT_EQ(platform::LastPart(name).toStdString(), QFileInfo(name).fileName().toStdString());
    }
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
        ReadOutcome outcome;
    };
    const std::vector<Case> cases = {
        {u"vanlig"_s, ReadOutcome::Read},
        {u"finnes-ikke"_s, ReadOutcome::Missing},
        {u"mappe"_s, ReadOutcome::Unreadable},
        {u"fifo"_s, ReadOutcome::Unreadable},
        {u"null"_s, ReadOutcome::Unreadable},
        {u"lukket"_s, ReadOutcome::Unreadable}, // for root as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QByteArray bytes = "gammelt";
        QString reason;
        EXPECT_EQ(readWhole(folder() + u'/' + c.name, bytes, &reason), c.outcome);
        EXPECT_EQ(bytes, c.outcome == ReadOutcome::Read ? "innhold" : "");
        EXPECT_EQ(reason.isEmpty(), c.outcome != ReadOutcome::Unreadable);
    }
}

// Through a chain of links the final file is replaced; every link stays a link.
TEST_F(FileIo, AWriteThroughLinksReplacesTheFinalFile) {
    env.write(u"filer/ekte/fil.ini"_s, "gammel");
    ASSERT_TRUE(QFile::link(u"ekte/fil.ini"_s, folder() + u"/mellom"_s)); // relative
    ASSERT_TRUE(QFile::link(folder() + u"/mellom"_s, file()));
    ASSERT_TRUE(writeAtomically(file(), "ny"));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_TRUE(QFileInfo(folder() + u"/mellom"_s).isSymLink());
    EXPECT_EQ(env.read(u"filer/ekte/fil.ini"_s), QByteArray("ny"));

    // A link that leads nowhere yet: the file is made where it points.
    ASSERT_TRUE(QFile::link(u"ekte/ny.ini"_s, folder() + u"/til-ny"_s));
    ASSERT_TRUE(writeAtomically(folder() + u"/til-ny"_s, "laget"));
    EXPECT_TRUE(QFileInfo(folder() + u"/til-ny"_s).isSymLink());
    EXPECT_EQ(env.read(u"filer/ekte/ny.ini"_s), QByteArray("laget"));

    // A loop of links is an error, not a file.
    ASSERT_TRUE(QFile::link(folder() + u"/b"_s, folder() + u"/a"_s));
    ASSERT_TRUE(QFile::link(folder() + u"/a"_s, folder() + u"/b"_s));
    QString error;
    EXPECT_FALSE(writeAtomically(folder() + u"/a"_s, "x", &error));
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
            ok = writeAtomically(file(), big, &error);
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
            static_cast<void>(writeAtomically(file(), QByteArray(1 << 20, 'n')));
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

namespace {

constexpr uid_t kNobody = 65534;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

void makeOld(const QString& path) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// The three ways the program writes a file; true when it was written.
struct Writer {
    const char* what;
    bool newVersion; // the whole file anew, not a line added in place
    bool textFile;   // reports an I/O result
    std::function<bool(const QString& path, const QByteArray& bytes)> write;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"a whole file", true, false,
         [](const QString& path, const QByteArray& bytes) {
             return bool(platform::WriteWholeFile(path, bytes));
         }},
        {"a created text file", true, true,
         [](const QString& path, const QByteArray& bytes) {
             textfiles::TextFileHandle h;
             if (textfiles::CreateTextFile(h, path) != 0)
                 return false;
             // What the write left undone is the close's to report.
             static_cast<void>(textfiles::WriteTextLine(h, QByteArrayView(bytes)));
             return textfiles::CloseTextFile(h) == 0;
         }},
        {"a line appended", false, true,
         [](const QString& path, const QByteArray& bytes) {
             textfiles::TextFileHandle h;
             if (textfiles::OpenTextForAppend(h, path) != 0)
                 return false;
             // What the write left undone is the close's to report.
             static_cast<void>(textfiles::WriteTextLine(h, QByteArrayView(bytes)));
             return textfiles::CloseTextFile(h) == 0;
         }},
    };
    return all;
}

} // namespace

// Temporaries are hidden and carry the program's name and sixteen hexadecimal digits. Only names
// of exactly that form are ever removed as left over, only the running user's plain files, and
// only old ones: a younger one may be another copy's on its way in.
TEST_F(FileIo, OnlyTheProgramsOwnTemporariesAreRemoved) {
    EXPECT_EQ(platform::TemporaryNameFor("fil.ini", 0x0123456789abcdefULL),
              QByteArray(".fil.ini.samflyt-0123456789abcdef"));
    EXPECT_EQ(platform::TemporaryNameFor("fil.ini", 1),
              QByteArray(".fil.ini.samflyt-0000000000000001"));
    env.write(u"filer/fil.ini"_s, "gammel");
    struct Case {
        QString name;
        bool old;
        bool removed;
    };
    const std::vector<Case> cases = {
        {u".fil.ini.samflyt-0123456789abcdef"_s, true, true},
        {u".fil.ini.samflyt-00000000000000ff"_s, false, false}, // young
        {u"fil.ini.tmp-backup2019"_s, true, false},             // a person's
        {u"fil.ini.tmp-abc123"_s, true, false},
        {u".fil.ini.samflyt-0123456789abcde"_s, true, false},   // one digit short
        {u".fil.ini.samflyt-0123456789abcdef0"_s, true, false}, // one too many
        {u".fil.ini.samflyt-0123456789ABCDEF"_s, true, false},
        {u".fil.ini.samflyt-backup2019backup"_s, true, false},
        {u"fil.ini.samflyt-0123456789abcdef"_s, true, false},    // not hidden
        {u".annen.ini.samflyt-0123456789abcdef"_s, true, false}, // another file's
    };
    for (const Case& c : cases) {
        env.write(u"filer/"_s + c.name, "noe");
        if (c.old)
            makeOld(folder() + u'/' + c.name);
    }
    // The right name on what is no plain file: a folder, a link.
    env.mkdir(u"filer/.fil.ini.samflyt-1111111111111111"_s);
    makeOld(folder() + u"/.fil.ini.samflyt-1111111111111111"_s);
    ASSERT_TRUE(QFile::link(u"fil.ini"_s, folder() + u"/.fil.ini.samflyt-2222222222222222"_s));
    makeOld(folder() + u"/.fil.ini.samflyt-2222222222222222"_s);

    for (const Writer& w : writers()) {
        if (!w.newVersion)
            continue;
        SCOPED_TRACE(w.what);
        ASSERT_TRUE(w.write(file(), "ny"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_EQ(QFileInfo::exists(folder() + u'/' + c.name), !c.removed);
        }
        EXPECT_TRUE(QFileInfo(folder() + u"/.fil.ini.samflyt-1111111111111111"_s).isDir());
        EXPECT_TRUE(QFileInfo(folder() + u"/.fil.ini.samflyt-2222222222222222"_s).isSymLink());
        env.write(u"filer/.fil.ini.samflyt-0123456789abcdef"_s, "noe");
        makeOld(folder() + u"/.fil.ini.samflyt-0123456789abcdef"_s);
    }
}

namespace {

// A disk without unnamed files (a user-space, network or shared one): every temporary is named
// from the start.
platform::Seam<platform::FileCalls>::Scoped withoutUnnamedFiles() {
    platform::FileCalls calls = platform::FileSystem().get();
    calls.open = [open = calls.open](const char* path, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return open(path, flags, mode);
    };
    return platform::FileSystem().replace(calls);
}

} // namespace

// On a disk without unnamed files, the temporary is readable by its owner alone while the new
// version is written, and has the file's mode once it has taken the file's place.
TEST_F(FileIo, ANamedTemporaryIsTheOwnersAloneUntilItTakesItsPlace) {
    const mode_t mask = ::umask(022);
    for (const bool existing : {true, false}) {
        for (const Writer& w : writers()) {
            if (!w.newVersion)
                continue;
            SCOPED_TRACE(::testing::Message() << w.what << (existing ? ", existing" : ", new"));
            QFile::remove(file());
            if (existing) {
                env.write(u"filer/fil.ini"_s, "gammel");
                ::chmod(QFile::encodeName(file()).constData(), 0644);
            }
            const auto unnamedless = withoutUnnamedFiles();
            platform::FileCalls calls = platform::FileSystem().get();
            QList<mode_t> seen; // the temporaries' modes while bytes went in
            calls.write = [&, write = calls.write](int fd, const void* data, size_t n) {
                for (const QString& name : entries()) {
                    if (name != u"fil.ini"_s)
                        seen.append(statOf(folder() + u'/' + name).st_mode & 07777);
                }
                return write(fd, data, n);
            };
            const auto watching = platform::FileSystem().replace(calls);
            ASSERT_TRUE(w.write(file(), "ny"));
            EXPECT_EQ(seen, QList<mode_t>{0600});
            EXPECT_EQ(statOf(file()).st_mode & 07777, 0644u); // the old file's, or a new one's
            EXPECT_EQ(entries(), QStringList{u"fil.ini"_s});
        }
    }
    ::umask(mask);
}

// A temporary whose writer is gone (killed between making it and putting it in place) is swept by
// the next save at once, not a minute later; one whose writer lives is its writer's.
TEST_F(FileIo, TheTemporaryOfAWriterThatIsGoneIsSweptAtOnce) {
    const auto unnamedless = withoutUnnamedFiles();
    env.write(u"filer/fil.ini"_s, "gammel");
    const auto temporaries = [&] {
        QStringList names = entries();
        names.removeAll(u"fil.ini"_s);
        return names;
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        auto f = platform::NewFile::create(file(), platform::NewFile::Kind::Whole);
        static_cast<void>(platform::WriteAll(f->fd(), "halv", 4));
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    const QStringList left = temporaries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(platform::IsRunTemporaryNameFor("fil.ini", QFile::encodeName(left[0])));
    ASSERT_TRUE(platform::WriteWholeFile(file(), "ny"));
    EXPECT_EQ(temporaries(), left); // its writer is at work
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ASSERT_TRUE(platform::WriteWholeFile(file(), "nyere"));
    EXPECT_EQ(temporaries(), QStringList());
    EXPECT_EQ(env.read(u"filer/fil.ini"_s), QByteArray("nyere"));
}

// Which temporaries of today's form a save sweeps: those of a process that is gone at once; those
// whose writer holds its lock (it may live on another machine) never; those of a living process
// without a lock (a writer that has only just made it, or a process id given to another program)
// once they are old; and nothing that is not exactly of the form.
TEST_F(FileIo, TemporariesAreSweptByTheLiveOfTheirWriters) {
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QByteArray goneId = QByteArray::number(gone);
    const QByteArray living = QByteArray::number(::getpid());
    const QByteArray random = "0123456789abcdef";
    EXPECT_EQ(platform::RunTemporaryNameFor("fil.ini", 4711, 0x0123456789abcdefULL),
              QByteArray(".fil.ini.samflyt-4711-0123456789abcdef"));
    struct Case {
        QByteArray name;
        bool old;
        bool locked; // held by a writer somewhere
        bool removed;
    };
    const std::vector<Case> cases = {
        {".fil.ini.samflyt-" + goneId + "-" + random, false, false, true},
        {".fil.ini.samflyt-" + goneId + "-fedcba9876543210", false, true, false},
        {".fil.ini.samflyt-" + living + "-0000000000000001", false, false, false},
        {".fil.ini.samflyt-" + living + "-0000000000000002", true, false, true},
        {".fil.ini.samflyt-" + living + "-0000000000000003", true, true, false},
        {".fil.ini.samflyt-0" + goneId + "-" + random, true, false, false}, // leading zero
        {".fil.ini.samflyt-0-" + random, true, false, false},
        {".fil.ini.samflyt--" + goneId + "-" + random, true, false, false},
        {".fil.ini.samflyt-" + goneId + "x-" + random, true, false, false},
        {".fil.ini.samflyt-99999999999-" + random, true, false, false}, // no process id
        {".fil.ini.samflyt-" + goneId + "-" + random + "0", true, false, false},
        {".fil.ini.samflyt-" + goneId + "-0123456789ABCDEF", true, false, false},
        {".fil.ini.samflyt-" + goneId + random, true, false, false},
        {"fil.ini.samflyt-" + goneId + "-" + random, true, false, false}, // not hidden
        {".annen.ini.samflyt-" + goneId + "-" + random, true, false, false},
    };
    env.write(u"filer/fil.ini"_s, "gammel");
    std::vector<int> locks;
    for (const Case& c : cases) {
        const QString path = folder() + u'/' + QString::fromLatin1(c.name);
        env.write(u"filer/"_s + QString::fromLatin1(c.name), "noe");
        if (c.old)
            makeOld(path);
        if (c.locked) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
    }
    const auto unnamedless = withoutUnnamedFiles();
    ASSERT_TRUE(platform::WriteWholeFile(file(), "ny"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QFileInfo::exists(folder() + u'/' + QString::fromLatin1(c.name)), !c.removed);
    }
    for (const int fd : locks)
        ::close(fd);
}

// A name as long as the file system allows: the temporary's name keeps only as much of it as fits.
TEST_F(FileIo, AFileWithTheLongestNameIsWrittenToo) {
    const QByteArray longest(NAME_MAX, 'l');
    const QByteArray temporary = platform::TemporaryNameFor(longest, 42);
    EXPECT_EQ(temporary.size(), NAME_MAX);
    EXPECT_TRUE(platform::IsTemporaryNameFor(longest, temporary));
    // Relative, as a text file's name is held to the platform's path limit.
    const QString path = QString::fromLatin1(longest);
    env.write(u"work/"_s + path, "gammel");
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(w.write(path, "ny"));
    }
    EXPECT_EQ(env.read(u"work/"_s + path), QByteArray("ny\r\nny\r\n"));
    EXPECT_EQ(QDir(env.work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{path});
}

// A file with other names (hard links) is written where it is, so that every name shows the new
// version; replacing it would leave the old one under the other names.
TEST_F(FileIo, AFileWithOtherHardLinksIsWrittenInPlace) {
    const QString other = env.path(u"annet-navn"_s);
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        env.write(u"filer/fil.ini"_s, "gammel\r\n");
        QFile::remove(other);
        ASSERT_EQ(
            ::link(QFile::encodeName(file()).constData(), QFile::encodeName(other).constData()), 0);
        const ino_t inode = statOf(file()).st_ino;
        ASSERT_TRUE(w.write(file(), "ny"));
        EXPECT_EQ(statOf(file()).st_ino, inode);
        EXPECT_EQ(bytesOf(other), bytesOf(file()));
        EXPECT_TRUE(bytesOf(file()).endsWith("ny\r\n") || bytesOf(file()) == "ny");
        EXPECT_EQ(entries(), QStringList{u"fil.ini"_s});
    }
}

// The new version has the old one's mode, and for root its owner and group too.
TEST_F(FileIo, ModeOwnerAndGroupAreKept) {
    const bool root = ::geteuid() == 0;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        env.write(u"filer/fil.ini"_s, "gammel\r\n");
        ::chmod(QFile::encodeName(file()).constData(), 0640);
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(file()).constData(), kNobody, kNobody), 0);
        }
        ASSERT_TRUE(w.write(file(), "ny"));
        const struct stat now = statOf(file());
        EXPECT_EQ(now.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(now.st_uid, kNobody);
            EXPECT_EQ(now.st_gid, kNobody);
        }
        EXPECT_EQ(entries(), QStringList{u"fil.ini"_s});
    }
}

// A writable file in a folder the user may not write: no temporary can be made beside it, so it
// is written in place, for an ordinary user as for root (for whom the folder is made to refuse).
TEST_F(FileIo, AFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
    const QString locked = env.path(u"laast"_s);
    const QString path = locked + u"/fil.ini"_s;
    const QByteArray lockedName = QFile::encodeName(locked);
    ::chmod(QFile::encodeName(env.path(QString())).constData(), 0755);
    env.mkdir(u"filer"_s);
    const auto check = [&](const Writer& w) {
        const ino_t inode = statOf(path).st_ino;
        const bool written = w.write(path, "ny");
        const QByteArray now = bytesOf(path);
        return Check(written, "written") &&
               Check(now == "ny" || now.endsWith("ny\r\n"), "the new bytes are there") &&
               Check(statOf(path).st_ino == inode, "in place") &&
               Check((statOf(path).st_mode & 07777) == 0666, "the mode is kept") &&
               Check(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden |
                                            QDir::NoDotAndDotDot) == QStringList{u"fil.ini"_s},
                     "nothing beside it");
    };
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        ::chmod(lockedName.constData(), 0755);
        env.write(u"laast/fil.ini"_s, "gammelt innhold som er lengre\r\n");
        ::chmod(QFile::encodeName(path).constData(), 0666);
        ::chmod(lockedName.constData(), 0555);
        if (::geteuid() == 0) {
            // Root may write any folder: this one refuses new names as it would refuse a user.
            platform::FileCalls calls = platform::FileSystem().get();
            const auto open = calls.open;
            calls.open = [&](const char* name, int flags, mode_t mode) {
                const QByteArrayView n(name);
                if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
                    if (n == lockedName || n.startsWith(lockedName + '/')) {
                        errno = EACCES;
                        return -1;
                    }
                }
                return open(name, flags, mode);
            };
            const auto refusing = platform::FileSystem().replace(calls);
            EXPECT_TRUE(check(w));
        }
        EXPECT_TRUE(AsNormalUser(env.path(u"filer"_s), [&] { return check(w); }));
    }
    ::chmod(lockedName.constData(), 0755);
}

// A link on the way is followed only when it belongs to the running user or to root, wherever it
// lies: in a sticky folder everyone may write (such as /tmp) as the kernel's rule has it, and in
// any other folder too, as another user's link would lead a write of root's wherever they like.
// A link planted by another user is neither followed nor written through, and what it points to
// stays as it was.
TEST_F(FileIo, ALinkPlantedInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link as another user needs root";
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"another user's link in a shared folder", 01777, 0, kNobody, false},
        {"the running user's own link", 01777, 0, 0, true},
        {"the folder owner's link", 01777, kNobody, kNobody, false},
        {"a folder everyone may write, not sticky", 0777, 0, kNobody, false},
        {"a sticky folder only its owner may write", 01755, 0, kNobody, false},
        {"another user's link in their own folder", 0755, kNobody, kNobody, false},
        {"root's link in another user's folder", 0755, kNobody, 0, true},
    };
    const QByteArray original = "offerets innhold\r\n";
    const auto plant = [](const QString& target, const QString& link, uid_t owner) {
        EXPECT_TRUE(QFile::link(target, link));
        EXPECT_EQ(::lchown(QFile::encodeName(link).constData(), owner, owner), 0);
    };
    const auto shared = [&](const QString& name, mode_t mode, uid_t owner) {
        env.mkdir(name);
        ::chmod(QFile::encodeName(env.path(name)).constData(), mode);
        EXPECT_EQ(::chown(QFile::encodeName(env.path(name)).constData(), owner, owner), 0);
        return env.path(name);
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            const QString folder =
                shared(u"delt"_s + QString::number(++n), c.folderMode, c.folderOwner);
            const QString victim = env.write(u"offer/fil"_s + QString::number(n), original);
            plant(victim, folder + u"/fil.ini"_s, c.linkOwner);
            const bool written = w.write(folder + u"/fil.ini"_s, "ny");
            EXPECT_EQ(written, c.followed);
            EXPECT_EQ(bytesOf(victim) == original, !c.followed);
            EXPECT_TRUE(QFileInfo(folder + u"/fil.ini"_s).isSymLink());
            if (!c.followed) {
                if (w.textFile) {
                    EXPECT_EQ(textfiles::LastIOResult(), 5);
                }
                const WriteOutcome outcome = writeWhole(folder + u"/fil.ini"_s, "ny");
                EXPECT_EQ(outcome.error, EACCES);
                EXPECT_TRUE(outcome.refusedLink);
                const bool shared = c.folderMode == 01777;
                EXPECT_EQ(outcome.reason, u"lenken "_s + folder + u"/fil.ini"_s +
                                              (shared ? u" i en felles mappe"_s : QString()) +
                                              u" tilhører en annen bruker og blir ikke fulgt"_s);
            }
        }
    }
    // Every link of the chain: the program's own link leading into a planted one, and a planted
    // link to a folder on the way.
    const QString folder = shared(u"delt-kjede"_s, 01777, 0);
    const QString victim = env.write(u"offer/kjede/fil.ini"_s, original);
    plant(victim, folder + u"/plantet"_s, kNobody);
    plant(env.path(u"offer/kjede"_s), folder + u"/mappe"_s, kNobody);
    ASSERT_TRUE(QFile::link(folder + u"/plantet"_s, env.path(u"egen-lenke"_s)));
    for (const QString& path : {env.path(u"egen-lenke"_s), folder + u"/mappe/fil.ini"_s}) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(path.toStdString() + ", " + w.what);
            EXPECT_FALSE(w.write(path, "ny"));
            EXPECT_EQ(bytesOf(victim), original);
        }
    }
}

// A whole file the user may not write, in a folder where they may make and remove names: replaced
// by a new version of their own, as it always was (the settings a run as root left behind). A text
// file there is refused, as its creation always was (see the text file tests).
TEST_F(FileIo, AFileTheUserMayNotWriteInAFolderOfTheirsIsReplacedWhole) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user's needs root to make";
    env.write(u"filer/fil.ini"_s, "roots\r\n");
    ::chmod(QFile::encodeName(file()).constData(), 0644);
    EXPECT_TRUE(AsNormalUser(env.path(QString()), [&] {
        return Check(bool(platform::WriteWholeFile(file(), "ny")), "written") &&
               Check(bytesOf(file()) == "ny", "the new version") &&
               Check(statOf(file()).st_uid == ::geteuid(), "the user's own") &&
               Check((statOf(file()).st_mode & 07777) == 0644, "the mode kept") &&
               Check(entries() == QStringList{u"fil.ini"_s}, "nothing beside it");
    }));
}

namespace {

void own(const QString& path, uid_t owner) {
    EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0);
}

void setMode(const QString& path, mode_t mode) {
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

// The program's own tree (the family's folder below APPDATA) is written only where every folder
// from its top down belongs to the running user or to root and not every user may change it:
// root running with another user's HOME would otherwise write wherever that user's folders lead.
// Nothing is written then, not even a folder, and the reason names the folder or link.
TEST_F(FileIo, TheProgramsOwnTreeIsWrittenOnlyWhereNoOtherUserCanChangeIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of another user's need root to make";
    struct Case {
        const char* what;
        std::function<void(const QString& top)> arrange; // top: APPDATA/Morvikan
        QString refusal; // the reason, with "<top>" for the top folder; empty when written
    };
    const QString elsewhere = env.path(u"annensteds"_s);
    const std::vector<Case> cases = {
        {"every folder the running user's", [](const QString&) {}, {}},
        {"the top folder another user's", [](const QString& top) { own(top, kNobody); },
         u"mappen <top> tilhører en annen bruker"_s},
        {"a folder on the way another user's",
         [](const QString& top) { own(top + u"/etc"_s, kNobody); },
         u"mappen <top>/etc tilhører en annen bruker"_s},
        {"a folder every user may write",
         [](const QString& top) { setMode(top + u"/etc"_s, 0777); },
         u"mappen <top>/etc kan endres av alle brukere"_s},
        {"a sticky folder every user may write",
         [](const QString& top) { setMode(top + u"/etc"_s, 01777); },
         {}},
        {"a folder shared with a group",
         [](const QString& top) {
             EXPECT_EQ(::chown(QFile::encodeName(top + u"/etc"_s).constData(), 0, kNobody), 0);
             setMode(top + u"/etc"_s, 02775);
         },
         {}},
        {"a folder above the tree another user's",
         [](const QString& top) { own(QFileInfo(top).path(), kNobody); },
         {}},
        {"the running user's link to another user's folder",
         [&](const QString& top) {
             QDir(top + u"/etc"_s).removeRecursively();
             QDir().mkpath(elsewhere + u"/etc"_s);
             own(elsewhere + u"/etc"_s, kNobody);
             EXPECT_TRUE(QFile::link(elsewhere + u"/etc"_s, top + u"/etc"_s));
         },
         u"mappen "_s + env.path(u"annensteds/etc"_s) + u" tilhører en annen bruker"_s},
        {"another user's link on the way",
         [&](const QString& top) {
             QDir(top + u"/etc"_s).removeRecursively();
             QDir().mkpath(elsewhere + u"/etc"_s);
             EXPECT_TRUE(QFile::link(elsewhere + u"/etc"_s, top + u"/etc"_s));
             own(top + u"/etc"_s, kNobody);
         },
         u"lenken <top>/etc tilhører en annen bruker og blir ikke fulgt"_s},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            QDir(elsewhere).removeRecursively();
            const QString appData = env.path(u"tre"_s + QString::number(++n));
            const QString top = appData + u"/Morvikan"_s;
            env.setEnv("APPDATA", QFile::encodeName(appData));
            QDir().mkpath(top + u"/etc"_s);
            c.arrange(top);
            // The file there already, so that a line can be added to it.
            const QString name = top + u"/etc/morvikan.ini"_s;
            QFile existing(name);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("gammelt\r\n");
            existing.close();
            const bool written = w.write(name, "ny");
            EXPECT_EQ(written, c.refusal.isEmpty());
            EXPECT_EQ(bytesOf(name).contains("ny"), c.refusal.isEmpty());
            EXPECT_EQ(platform::MakeFolderTree(top + u"/etc/maler/docs"_s).ok(),
                      c.refusal.isEmpty());
            EXPECT_EQ(QFileInfo::exists(top + u"/etc/maler"_s), c.refusal.isEmpty());
            if (!c.refusal.isEmpty()) {
                QString expected = c.refusal;
                expected.replace(u"<top>"_s, top);
                EXPECT_EQ(writeWhole(name, "ny").reason, expected);
                EXPECT_EQ(platform::WriteRefusal(name), expected);
            }
        }
    }
}

// As the kernel's protected_regular has it: in a sticky folder every user may write, a name that
// another user made is neither written for them to read and change, nor replaced by a file that
// keeps their owner and mode. The write is refused and their file stays as it was.
TEST_F(FileIo, AnotherUsersFileInASharedFolderIsNeitherWrittenNorReplaced) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user's needs root to make";
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool written;
    };
    const std::vector<Case> cases = {
        {"another user's file in a shared folder", 01777, 0, kNobody, false},
        {"the folder owner's file in their shared folder", 01777, kNobody, kNobody, false},
        {"the running user's own file in a shared folder", 01777, kNobody, 0, true},
        {"another user's file in a folder that is not shared", 0755, 0, kNobody, true},
    };
    const QByteArray theirs = "deres innhold\r\n";
    int n = 0;
    for (const Case& c : cases) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            const QString folder = env.path(u"delt"_s + QString::number(++n));
            const QString name = env.write(u"delt"_s + QString::number(n) + u"/r.txt"_s, theirs);
            setMode(folder, c.folderMode);
            own(folder, c.folderOwner);
            own(name, c.fileOwner);
            setMode(name, 0666);
            EXPECT_EQ(w.write(name, "roots resultat"), c.written);
            EXPECT_EQ(bytesOf(name) == theirs, !c.written);
            EXPECT_EQ(statOf(name).st_uid, c.fileOwner);
            if (!c.written) {
                EXPECT_EQ(statOf(name).st_mode & 07777, mode_t(0666));
                EXPECT_EQ(
                    QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList{u"r.txt"_s});
                const WriteOutcome outcome = writeWhole(name, "ny");
                EXPECT_EQ(outcome.error, EACCES);
                EXPECT_EQ(outcome.reason,
                          u"filen "_s + name + u" i en felles mappe tilhører en annen bruker"_s);
            }
        }
    }
}

// A folder tree made while one call on the way fails, as on a bad or full disk: it is there whole,
// or the failure says what went wrong; nothing else is made and no descriptor stays open.
TEST_F(FileIo, AFolderTreeIsMadeWholeOrFailsClearlyWhicheverCallFails) {
    const QString top = env.path(u"tre"_s);
    const QString deepest = top + u"/a/b/c"_s;
    const QStringList allowed = {u"a"_s, u"a/b"_s, u"a/b/c"_s};
    for (const int error : {EIO, ENOSPC, EACCES}) {
        SCOPED_TRACE(error);
        platform::Result<void> made;
        int descriptors = 0;
        const qint64 runs = SweepCalls(
            {.error = error},
            [&] {
                QDir(top).removeRecursively();
                descriptors = OpenDescriptors();
            },
            [&] { made = platform::MakeFolderTree(deepest); },
            [&](const QString&) {
                EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
                if (made) {
                    EXPECT_TRUE(QFileInfo(deepest).isDir());
                } else {
                    EXPECT_NE(made.error(), 0);
                    EXPECT_FALSE(platform::FailureText(made.failure()).isEmpty());
                }
                QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    EXPECT_TRUE(allowed.contains(QDir(top).relativeFilePath(it.next())));
                }
            });
        // Every folder on the way is asked about and made: a sweep of fewer calls tried nothing.
        EXPECT_GE(runs, 4);
    }
}
