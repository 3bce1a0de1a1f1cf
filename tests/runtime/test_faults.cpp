// Faults a program meets in the field: killed while it writes, a full disk, another copy of
// itself writing the same settings file.
#include "support/failingcall.h"
#include "support/faultyfile.h"
#include "support/testenv.h"

#include "platform/fileio.h"
#include "platform/filelock.h"
#include "platform/platform.h"
#include "runtime/headlessbatch.h"
#include "runtime/sharedunits.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

class Faults : public UnitTest {
protected:
    QString settings() const { return env.path(u"appdata/Morvikan/etc/morvikan.ini"_s); }
    QString log() const { return textfiles::LogFileName(); }
    QStringList leftovers(const QString& folder) const {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(u"morvikan.ini"_s);
        names.removeAll(QFileInfo(log()).fileName());
        names.removeAll(QLatin1String(platform::kLockFileName)); // it stays for every run to meet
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
                static_cast<void>(FlushSettings());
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

// The log grows line by line; killed while it saves, the file holds the first n lines whole once
// the next save has taken back the part of a line that an append cut short may leave.
TEST_F(Faults, KilledDuringALogSaveLeavesAWholeLog) {
    textfiles::SetLogEnabled(true);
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
                textfiles::LogMessage(line(i));
                static_cast<void>(textfiles::SaveLog());
            }
        });
        static_cast<void>(textfiles::SaveLog()); // with no line of its own
        const QByteArray now = env.read(u"appdata/Morvikan/log/test_core.log"_s);
        ASSERT_TRUE(now == "<missing>" || whole(now)) << "round " << round;
        ASSERT_TRUE(leftoversAreWhole(folder, whole));
    }
    static_cast<void>(textfiles::SaveLog());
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
                static_cast<void>(FlushSettings());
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
            status = runtime::RunHeadlessBatch(CommandLineOptions());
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

// A log that cannot be saved fails a batch run only while logging is on: with it off the run adds
// nothing to the log and leaves it alone.
TEST_F(Faults, ALogThatCannotBeSavedFailsABatchOnlyWhileLoggingIsOn) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString logFile = env.path(u"appdata/Morvikan/log/test_core.log"_s);
    platform::Arguments().set({platform::ProgramFilePath(), u"-m"_s, u"mal.flettemal"_s, u"-d"_s,
                               u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"-b"_s});
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "logging on" : "logging off");
        env.stop();
        env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
                  logging ? "[STANDARD]\r\nLogToFile=1\r\n" : "[STANDARD]\r\nLogToFile=0\r\n");
        // Without its last line end: an append would end that line first.
        env.write(u"appdata/Morvikan/log/test_core.log"_s, "tidligere linje");
        env.errors.clear();
        int status;
        {
            FaultyFile full(logFile, {.writeFailsAfter = 0, .error = ENOSPC});
            status = runtime::RunHeadlessBatch(CommandLineOptions());
        }
        EXPECT_EQ(status, logging ? 1 : 0) << env.errors.join(u'\n').toStdString();
        EXPECT_EQ(env.errors.isEmpty(), !logging) << env.errors.join(u'\n').toStdString();
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
        EXPECT_EQ(env.read(u"appdata/Morvikan/log/test_core.log"_s), QByteArray("tidligere linje"));
        env.start();
    }
}

// --- Every file call failing in turn ---------------------------------------------------------

namespace {

// The ways a disk fails: an I/O error in any one call; a disk full from the nth write on; a write
// that takes half its bytes before the disk is full.
struct DiskFault {
    const char* what;
    FailingCall::Plan plan; // all but the call that fails
};

const std::vector<DiskFault>& diskFaults() {
    static const std::vector<DiskFault> faults = {
        {"an I/O error", {.error = EIO}},
        {"a full disk", {.error = ENOSPC, .writesOnly = true, .lasting = true}},
        {"a short write",
         {.error = ENOSPC, .writesOnly = true, .shortWrite = true, .lasting = true}},
    };
    return faults;
}

struct Sweep {
    const DiskFault& fault;
    qint64 nth;
    QString failed;
};

std::ostream& operator<<(std::ostream& os, const Sweep& s) {
    return os << s.fault.what << " in call " << s.nth << " (" << s.failed.toStdString() << ")";
}

// The files of a run by their place in the sandbox, and what they held.
using Files = std::map<QString, QByteArray>;

// A log this run saved whole: the earlier runs' lines, then whole lines of its own.
bool wholeLog(const QByteArray& log, const QByteArray& before) {
    if (!log.startsWith(before) || !log.endsWith("\r\n"))
        return false;
    const QByteArray stamp = platform::LocalDateTimeText(TestTime()).toLatin1() + ' ';
    QList<QByteArray> added = log.sliced(before.size()).split('\n');
    added.removeLast(); // after the last line end
    return std::all_of(added.begin(), added.end(), [&](const QByteArray& line) {
        return line.startsWith(stamp) && line.endsWith('\r');
    });
}

// A settings file saved whole that still holds what must not be lost: every line a section, a key
// or empty, and each of `keeps` in it.
bool wholeIni(const QByteArray& ini, const QList<QByteArray>& keeps) {
    if (!ini.endsWith("\r\n\r\n"))
        return false;
    for (const QByteArray& line : ini.split('\n')) {
        const QByteArray text = line.chopped(line.endsWith('\r') ? 1 : 0);
        if (!text.isEmpty() && !(text.startsWith('[') && text.endsWith(']')) && !text.contains('='))
            return false;
    }
    return std::all_of(keeps.begin(), keeps.end(),
                       [&](const QByteArray& keep) { return ini.contains(keep); });
}

// The log lines this run added that tell of a failure.
bool loggedAFailure(const QByteArray& log, const QByteArray& before) {
    if (!log.startsWith(before))
        return false;
    const QByteArray stamp = platform::LocalDateTimeText(TestTime()).toLatin1() + ' ';
    for (const QByteArray& line : log.sliced(before.size()).split('\n')) {
        const QByteArray message = line.mid(stamp.size());
        for (const char* word : {"FEIL", "Feil", "ADVARSEL:", "INI-CRASH"}) {
            if (message.startsWith(word))
                return true;
        }
    }
    return false;
}

} // namespace

class FaultSweep : public Faults {
protected:
    void put(const Files& files) {
        for (const auto& [path, bytes] : files)
            env.write(path, bytes);
    }
    Files take(const Files& which) const {
        Files now;
        for (const auto& entry : which)
            now[entry.first] = env.read(entry.first);
        return now;
    }
    // The batch of the command line from the files before, with the plan's call failing: its
    // status, or -1 when the plan never fired (the run makes fewer calls than it counts to).
    int runBatch(const Files& before, const FailingCall::Plan& plan, Sweep* sweep) {
        put(before);
        env.errors.clear();
        env.messages.clear();
        FailingCall failing(plan);
        const int status = runtime::RunHeadlessBatch(CommandLineOptions());
        if (sweep != nullptr && failing.fired())
            sweep->failed = failing.failed();
        return sweep == nullptr || failing.fired() ? status : -1;
    }
    // Every name in the folders the run writes in: a temporary left behind shows here.
    QStringList names() const {
        QStringList all;
        for (const QString& folder :
             {u"work"_s, u"appdata/Morvikan/etc"_s, u"appdata/Morvikan/log"_s})
            for (const QString& name : QDir(env.path(folder))
                                           .entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
                all.append(folder + u'/' + name);
        return all;
    }
};

// A batch run whose file calls fail one at a time, each in each way a disk fails, until the run
// makes no more calls than the one that failed: every failure is reported and ends the run with
// a status that says so, or changes nothing the run writes; the template and the data are never
// touched; settings and log are the old ones or whole new ones; the result is the old one, the
// new one, or, when the run was abandoned with a report, the beginning of the new one; and no
// temporary is left behind.
TEST_F(FaultSweep, EveryFailingFileCallOfABatchRunIsReportedAndDamagesNothing) {
    QByteArray mal;
    for (int i = 0; mal.size() < 1500000; ++i)
        mal += "Linje " + QByteArray::number(i) + ": [k.a] og [k.b]\n";
    const QString mal_ = u"work/mal.flettemal"_s, data = u"work/data.xml"_s,
                  result = u"work/ut.txt"_s, ini = u"appdata/Morvikan/etc/morvikan.ini"_s,
                  log = u"appdata/Morvikan/log/test_core.log"_s;
    const Files before = {
        {mal_, mal},
        {data, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n<b>to</b>\n</k>\n"},
        {result, "forrige resultat\r\n"},
        {ini, "[STANDARD]\r\nLogToFile=1\r\n"},
        {log, "tidligere linje\r\n"},
    };
    env.stop();
    platform::Arguments().set({platform::ProgramFilePath(), u"-m"_s, u"mal.flettemal"_s, u"-d"_s,
                               u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"-b"_s});
    const auto run = [&](const FailingCall::Plan& plan, Sweep* sweep) {
        return runBatch(before, plan, sweep);
    };
    ASSERT_EQ(run({}, nullptr), 0) << env.errors.join(u'\n').toStdString();
    const Files after = take(before);
    const QStringList expectedNames = names();
    ASSERT_EQ(after.at(mal_), mal);
    ASSERT_NE(after.at(result), before.at(result));

    int runs = 0;
    for (const DiskFault& fault : diskFaults()) {
        for (qint64 nth = 1;; ++nth) {
            FailingCall::Plan plan = fault.plan;
            plan.nth = nth;
            Sweep sweep{fault, nth, {}};
            const int status = run(plan, &sweep);
            if (status == -1)
                break; // the run is over before its nth call
            ++runs;
            SCOPED_TRACE(::testing::Message() << sweep);
            const Files now = take(before);
            ASSERT_EQ(now.at(mal_), before.at(mal_));
            ASSERT_EQ(now.at(data), before.at(data));
            ASSERT_EQ(names(), expectedNames) << "left behind";
            ASSERT_TRUE(now.at(ini) == before.at(ini) || wholeIni(now.at(ini), {"LogToFile=1"}))
                << now.at(ini).toStdString();
            ASSERT_TRUE(now.at(log) == before.at(log) || wholeLog(now.at(log), before.at(log)))
                << now.at(log).toStdString();
            const QByteArray& out = now.at(result);
            if (status == 0) {
                ASSERT_EQ(out, after.at(result));
                continue;
            }
            ASSERT_TRUE(!env.errors.isEmpty() || !env.messages.isEmpty() ||
                        loggedAFailure(now.at(log), before.at(log)))
                << "not reported";
            // The old result byte for byte, never a part of the new one; or, when the data could
            // be read only in part, a whole result with the variables read.
            ASSERT_TRUE(
                out == before.at(result) || out == after.at(result) ||
                (out.endsWith("\r\n") && out.count("\r\n") == after.at(result).count("\r\n")))
                << out.left(200).toStdString();
        }
    }
    EXPECT_GT(runs, 50);
    env.start();
}

// A run over every object whose file calls fail one at a time, each in each way a disk fails:
// the results are the new ones up to where the run stopped and the earlier ones from there on,
// each byte for byte; nothing is left beside them; a run that ends with 0 wrote every one.
TEST_F(FaultSweep, EveryFailingFileCallOfARunOverEveryObjectKeepsEachResultWhole) {
    QByteArray mal;
    for (int i = 0; mal.size() < 1200000; ++i)
        mal += "Linje " + QByteArray::number(i) + ": [k.a]\n";
    const QString malName = u"work/mal.flettemal"_s, data = u"work/data.xml"_s;
    const QStringList results = {u"work/ut-1.txt"_s, u"work/ut-2.txt"_s, u"work/ut-3.txt"_s};
    Files before = {
        {malName, mal},
        {data, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n<k>\n<a>2</a>\n</k>\n"
               "<k>\n<a>3</a>\n</k>\n</r>\n"},
        {u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n"},
        {u"appdata/Morvikan/log/test_core.log"_s, "tidligere linje\r\n"},
    };
    for (int k = 0; k < results.size(); ++k)
        before[results[k]] = "forrige resultat " + QByteArray::number(k + 1) + "\r\n";
    env.stop();
    platform::Arguments().set({platform::ProgramFilePath(), u"-m"_s, u"mal.flettemal"_s, u"-d"_s,
                               u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"--alle"_s, u"-b"_s});
    const auto run = [&](const FailingCall::Plan& plan, Sweep* sweep) {
        return runBatch(before, plan, sweep);
    };
    ASSERT_EQ(run({}, nullptr), 0) << env.errors.join(u'\n').toStdString();
    const Files after = take(before);
    const QStringList expectedNames = names();
    for (const QString& r : results)
        ASSERT_NE(after.at(r), before.at(r));

    int runs = 0;
    for (const DiskFault& fault : diskFaults()) {
        for (qint64 nth = 1;; ++nth) {
            FailingCall::Plan plan = fault.plan;
            plan.nth = nth;
            Sweep sweep{fault, nth, {}};
            const int status = run(plan, &sweep);
            if (status == -1)
                break;
            ++runs;
            SCOPED_TRACE(::testing::Message() << sweep);
            const Files now = take(before);
            ASSERT_EQ(now.at(malName), before.at(malName));
            ASSERT_EQ(now.at(data), before.at(data));
            ASSERT_EQ(names(), expectedNames) << "left behind";
            bool stillNew = true;
            for (const QString& r : results) {
                SCOPED_TRACE(r.toStdString());
                const bool isNew = now.at(r) == after.at(r);
                ASSERT_TRUE(isNew || now.at(r) == before.at(r))
                    << now.at(r).left(200).toStdString();
                // New ones first, then the earlier ones: the run stops at the first it cannot
                // finish and keeps what it wrote before.
                ASSERT_TRUE(stillNew || !isNew);
                stillNew = stillNew && isNew;
            }
            if (status == 0) {
                ASSERT_TRUE(stillNew);
            }
        }
    }
    EXPECT_GT(runs, 50);
    env.start();
}

// A full disk as the result is closed, in a single merge and in a run over every object: the
// earlier result stays as it was, and the message says why in words.
TEST_F(Faults, AFullDiskKeepsTheEarlierResultAndSaysSo) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n</r>\n");
    for (const bool alle : {false, true}) {
        SCOPED_TRACE(alle ? "--alle" : "one result");
        const QString result = env.path(alle ? u"work/ut-1.txt"_s : u"work/ut.txt"_s);
        env.write(alle ? u"work/ut-1.txt"_s : u"work/ut.txt"_s, "forrige resultat\r\n");
        env.stop();
        env.messages.clear();
        QStringList arguments = {platform::ProgramFilePath(),
                                 u"-m"_s,
                                 u"mal.flettemal"_s,
                                 u"-d"_s,
                                 u"data.xml"_s,
                                 u"-r"_s,
                                 env.path(u"work/ut.txt"_s),
                                 u"-b"_s};
        if (alle)
            arguments.append(u"--alle"_s);
        platform::Arguments().set(arguments);
        int status;
        {
            FaultyFile full(result, {.writeFailsAfter = 0, .error = ENOSPC});
            status = runtime::RunHeadlessBatch(CommandLineOptions());
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(env.read(alle ? u"work/ut-1.txt"_s : u"work/ut.txt"_s),
                  QByteArray("forrige resultat\r\n"));
        EXPECT_EQ(env.messages, QStringList{u"Feil under lukking av fil: "_s + result +
                                            u"  (112). Disken er full. Den tidligere filen er "
                                            u"beholdt."_s});
        env.start();
    }
}

// The save at the end of a run (settings, then log) with its file calls failing one at a time,
// in each way a disk fails: the stop reports every failure that kept a file from being saved,
// each file is the old one or a whole new one, and no temporary is left behind.
TEST_F(FaultSweep, EveryFailingFileCallOfTheSaveAtTheEndIsReportedAndDamagesNothing) {
    const QString ini = u"appdata/Morvikan/etc/morvikan.ini"_s,
                  log = u"appdata/Morvikan/log/test_core.log"_s;
    env.stop();
    const Files initial = {{ini, "[STANDARD]\r\nLogToFile=1\r\n"}, {log, "tidligere linje\r\n"}};
    // A run up to its end, with changes to save; returns what the files held before the save.
    const auto runUntilTheEnd = [&] {
        put(initial);
        EXPECT_TRUE(env.start());
        IniWriteString(u"Farge"_s, u"gul"_s);
        textfiles::LogMessage(u"en linje fra denne kjøringen"_s);
        return take(initial);
    };
    const Files first = runUntilTheEnd();
    ASSERT_TRUE(runtime::StopSharedUnits());
    const Files after = take(initial);
    ASSERT_TRUE(wholeIni(after.at(ini), {"LogToFile=1", "Farge=gul"}));
    ASSERT_TRUE(wholeLog(after.at(log), first.at(log)));
    const QStringList expectedNames = names();

    int runs = 0;
    for (const DiskFault& fault : diskFaults()) {
        for (qint64 nth = 1;; ++nth) {
            const Files before = runUntilTheEnd();
            FailingCall::Plan plan = fault.plan;
            plan.nth = nth;
            QStringList failures;
            bool saved;
            Sweep sweep{fault, nth, {}};
            {
                FailingCall failing(plan);
                saved = runtime::StopSharedUnits(&failures);
                if (!failing.fired())
                    break;
                sweep.failed = failing.failed();
            }
            ++runs;
            SCOPED_TRACE(::testing::Message() << sweep);
            const Files now = take(initial);
            ASSERT_EQ(names(), expectedNames) << "left behind";
            ASSERT_EQ(saved, failures.isEmpty());
            const bool iniSaved = wholeIni(now.at(ini), {"LogToFile=1", "Farge=gul"});
            const bool logSaved = wholeLog(now.at(log), before.at(log)) &&
                                  now.at(log).contains("en linje fra denne kj\xF8ringen");
            if (saved) {
                ASSERT_TRUE(iniSaved) << now.at(ini).toStdString();
                ASSERT_TRUE(logSaved) << now.at(log).toStdString();
                continue;
            }
            ASSERT_TRUE(now.at(ini) == before.at(ini) || iniSaved) << now.at(ini).toStdString();
            ASSERT_TRUE(now.at(log) == before.at(log) || wholeLog(now.at(log), before.at(log)))
                << now.at(log).toStdString();
        }
    }
    EXPECT_GT(runs, 10);
    env.start();
}
