// Faults a program meets in the field: killed while it writes, a full disk, another copy of
// itself writing the same settings file.
#include "support/faultyfile.h"
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/platform.h"
#include "runtime/headlessbatch.h"
#include "runtime/sharedunits.h"
#include "settings/settingsfile.h"
#include "textfiles/textfil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kt_reg;

namespace {

class Faults : public UnitTest {
protected:
    QString settings() const { return env.path(u"appdata/Morvikan/etc/morvikan.ini"_s); }
    QString log() const { return textfil::LogFileName(); }
    QStringList leftovers(const QString& folder) const {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(u"morvikan.ini"_s);
        names.removeAll(QFileInfo(log()).fileName());
        return names;
    }
    // A program killed in the moment between a new file's last byte and its taking the old one's
    // place may leave that new file beside it: it must be whole, and once it is old enough to be
    // a dead program's, not a running one's, the next save removes it.
    bool leftoversAreWhole(const QString& folder, const std::function<bool(QByteArray)>& whole) {
        for (const QString& left : leftovers(folder)) {
            QFile file(folder + u'/' + left);
            if (!file.open(QIODevice::ReadWrite) || !whole(file.readAll()))
                return false;
            file.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                             QFileDevice::FileModificationTime);
        }
        return true;
    }
};

// Runs body in a child process and kills it after `delay` microseconds; the child never returns.
void killedAfter(int delay, const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    ::usleep(useconds_t(delay));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

// A program killed at any moment of a flush leaves the settings file as one whole version or the
// other, never a part of one.
TEST_F(Faults, KilledDuringASettingsFlushLeavesAWholeFile) {
    // The two versions the child writes, each once to the disk first, kept to compare with.
    QByteArray versions[2];
    for (int v = 0; v < 2; ++v) {
        IniWriteString(u"Stor"_s, QString(200000, QChar(u'a' + v)));
        ASSERT_TRUE(FlushSettings());
        versions[v] = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    }
    std::mt19937 random(1217);
    for (int round = 0; round < 40; ++round) {
        killedAfter(int(random() % 20000), [] {
            for (int v = 0;; v = 1 - v) {
                IniWriteString(u"Stor"_s, QString(200000, QChar(u'a' + v)));
                FlushSettings();
            }
        });
        const auto whole = [&](const QByteArray& bytes) {
            return bytes == versions[0] || bytes == versions[1];
        };
        ASSERT_TRUE(whole(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s))) << "round " << round;
        ASSERT_TRUE(leftoversAreWhole(env.path(u"appdata/Morvikan/etc"_s), whole));
    }
    IniWriteString(u"Stor"_s, u"til slutt"_s);
    ASSERT_TRUE(FlushSettings());
    EXPECT_EQ(leftovers(env.path(u"appdata/Morvikan/etc"_s)), QStringList());
}

// The log grows line by line; killed while it saves, the file holds the first n lines whole.
TEST_F(Faults, KilledDuringALogSaveLeavesAWholeLog) {
    textfil::SetLogEnabled(true);
    const auto line = [](int i) {
        return u"linje "_s + QString::number(i) + u' ' + QString(5000, u'x');
    };
    const QString stamp = platform::LocalDateTimeText(TestTime()) + u' ';
    const auto whole = [&](const QByteArray& bytes) {
        QByteArray lines;
        for (int i = 0; lines.size() < bytes.size(); ++i)
            lines += (stamp + line(i)).toLatin1() + "\r\n";
        return lines == bytes;
    };
    const QString folder = env.path(u"appdata/Morvikan/log"_s);
    std::mt19937 random(1218);
    for (int round = 0; round < 40; ++round) {
        QFile::remove(log());
        killedAfter(int(random() % 20000), [&] {
            for (int i = 0;; ++i) {
                textfil::LogMessage(line(i));
                textfil::SaveLog();
            }
        });
        const QByteArray now = env.read(u"appdata/Morvikan/log/test_core.log"_s);
        ASSERT_TRUE(now == "<missing>" || whole(now)) << "round " << round;
        ASSERT_TRUE(leftoversAreWhole(folder, whole));
    }
    textfil::SaveLog();
    EXPECT_EQ(leftovers(folder), QStringList());
}

// Two copies of the program flushing the same settings file at the same time, each switching
// between two versions of its own: whichever comes last, the file is one version whole.
TEST_F(Faults, TwoProgramsFlushingAtOnceLeaveOneWholeFile) {
    const auto version = [](int v) { return QString(100000, QChar(u'a' + v)); };
    QByteArray versions[4];
    for (int v = 0; v < 4; ++v) {
        IniWriteString(u"Stor"_s, version(v));
        ASSERT_TRUE(FlushSettings());
        versions[v] = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    }
    pid_t children[2];
    for (int program = 0; program < 2; ++program) {
        if ((children[program] = ::fork()) == 0) {
            for (int i = 0; i < 200; ++i) {
                IniWriteString(u"Stor"_s, version(2 * program + i % 2));
                FlushSettings();
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children)
        ::waitpid(child, nullptr, 0);
    const QByteArray now = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    EXPECT_TRUE(std::find(std::begin(versions), std::end(versions), now) != std::end(versions));
    EXPECT_EQ(leftovers(env.path(u"appdata/Morvikan/etc"_s)), QStringList());
}

// A full disk while the result, the settings or the log are written: a batch run says so and
// ends with 1; the template, the data and the files that were not written stay as they were.
TEST_F(Faults, AFullDiskFailsABatchRunAndDamagesNothingElse) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    env.write(u"appdata/Morvikan/log/test_core.log"_s, "tidligere linje\r\n");
    struct Case {
        const char* what;
        QString full;
        QString message; // on standard error; a message box in the windowed program
        bool inBox;
    };
    const QString logFile = env.path(u"appdata/Morvikan/log/test_core.log"_s);
    const std::vector<Case> cases = {
        {"result", env.path(u"work/ut.txt"_s), u"Feil under lukking av fil"_s, true},
        {"settings", settings(), u"FEIL: Kan ikke lagre "_s + settings() + u": "_s, false},
        {"log", logFile, u"FEIL: Kan ikke lagre "_s + logFile + u": "_s, false},
    };
    // Another day: the settings file's stamp changes, so every start and end writes it.
    int day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.stop();
        const QByteArray settingsBefore = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
        const QByteArray logBefore = env.read(u"appdata/Morvikan/log/test_core.log"_s);
        env.errors.clear();
        env.messages.clear();
        const auto later = platform::Clock().replace([d = ++day] { return TestTime().addDays(d); });
        platform::Arguments().set({platform::ProgramFilePath(), u"-m"_s, u"mal.flettemal"_s,
                                   u"-d"_s, u"data.xml"_s, u"-r"_s, env.path(u"work/ut.txt"_s),
                                   u"-b"_s});
        int status;
        {
            // Room for a line in the buffer, none for closing it.
            FaultyFile full(c.full, {.writeFailsAfter = 0, .error = ENOSPC});
            status = runtime::RunHeadlessBatch();
        }
        EXPECT_EQ(status, 1);
        const QStringList& told = c.inBox ? env.messages : env.errors;
        EXPECT_FALSE(told.filter(c.message).isEmpty()) << told.join(u'\n').toStdString();
        EXPECT_EQ(env.read(u"work/mal.flettemal"_s), QByteArray("[k.a]\n"));
        if (c.full != settings()) {
            EXPECT_NE(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), QByteArray("<missing>"));
        } else {
            EXPECT_EQ(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s), settingsBefore);
        }
        if (c.full == env.path(u"appdata/Morvikan/log/test_core.log"_s)) {
            EXPECT_EQ(env.read(u"appdata/Morvikan/log/test_core.log"_s), logBefore);
        }
        env.start();
    }
}
