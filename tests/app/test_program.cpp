// The program as a user starts it: the built binary, headless, with real files.
#include "support/testenv.h"

#include "runtime/startoptions.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <elf.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    int exitCode = -1;
    QString err;
};

class Program : public UnitTest {
protected:
    // A program that has not ended after `seconds` counts as hung: it is killed and the exit code
    // is -1.
    Outcome run(const QStringList& args, int seconds = 60) {
        return runProgram(QStringLiteral(SAMFLYT_BINARY), args, seconds);
    }

    // With a display: the offscreen platform stands in for a screen.
    Outcome runWithDisplay(const QString& program, const QStringList& args) {
        return runProgram(program, args, 60, true);
    }

    Outcome runProgram(const QString& program, const QStringList& args, int seconds,
                       bool display = false) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(u"DISPLAY"_s);
        e.remove(u"WAYLAND_DISPLAY"_s);
        if (display) {
            e.insert(u"DISPLAY"_s, u":99"_s);
            e.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        }
        e.insert(u"APPDATA"_s, env.appData());
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(env.work());
        p.start(program, args);
        const bool ended = p.waitForFinished(seconds * 1000);
        EXPECT_TRUE(ended) << "hung";
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The program started with arguments given as bytes, as a shell passes a name that is no
    // valid UTF-8; QProcess would have to turn them into text first.
    Outcome runBytes(const QList<QByteArray>& args) {
        const QByteArray program = SAMFLYT_BINARY;
        std::vector<char*> argv{const_cast<char*>(program.constData())};
        for (const QByteArray& a : args)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        const QByteArray appData = "APPDATA=" + QFile::encodeName(env.appData());
        const QByteArray home = "HOME=" + QFile::encodeName(env.path(u"home"_s));
        char* envp[] = {const_cast<char*>(appData.constData()), const_cast<char*>(home.constData()),
                        nullptr};
        int err[2];
        if (::pipe(err) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(err[1], 2);
            ::close(err[0]);
            if (::chdir(QFile::encodeName(env.work()).constData()) == 0)
                ::execve(argv[0], argv.data(), envp);
            ::_exit(127);
        }
        ::close(err[1]);
        QByteArray text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(err[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(text)};
    }
    // The program and its core library copied into a folder of their own, as in the build tree
    // (the module beside the program is the one it looks for), where every user may run them: the
    // build tree may lie in a folder only its owner can enter, such as root's home. Empty when
    // it cannot be made.
    QString copyOfProgram(const QString& folder = u"kopi"_s) {
        env.mkdir(folder);
        const QString program = env.path(folder + u"/samflyt"_s);
        const QString library =
            env.path(folder + u'/' + QFileInfo(QStringLiteral(SAMFLYT_CORE_LIBRARY)).fileName());
        const bool made = QFile::copy(QStringLiteral(SAMFLYT_BINARY), program) &&
                          QFile::copy(QStringLiteral(SAMFLYT_CORE_LIBRARY), library);
        for (const QString& path : {env.path(folder), program, library})
            ::chmod(QFile::encodeName(path).constData(), 0755);
        return made ? program : QString();
    }
    QByteArray builtModule() {
        QFile file(QStringLiteral(SAMFLYT_WINDOW_MODULE));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString example(const char* name) {
        return QStringLiteral(SAMFLYT_EXAMPLES "/") + QLatin1String(name);
    }
};

// The kind of a file system entry (S_IFIFO, S_IFLNK, ...), without following a link.
mode_t kindOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

} // namespace

TEST_F(Program, MergesTheExampleInvoice) {
    const Outcome r = run({u"-m"_s, example("faktura.flettemal"), u"-d"_s, example("faktura.xml"),
                           u"-r"_s, u"faktura.fletteresultat"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QByteArray result = env.read(u"work/faktura.fletteresultat"_s);
    EXPECT_TRUE(result.contains("Til:  Bj\xF8rg \xC6r\xF8 H\xE5konsen\r\n"));
    EXPECT_TRUE(result.contains("kr 747,00\r\n"));
    EXPECT_FALSE(result.contains('['));
}

TEST_F(Program, FailedBatchRunsSayWhyAndExitWithOne) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing template",
         {u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut"_s, u"-b"_s},
         "FEIL: Finner ikke kildefil for samflyt!"},
        {"-m as the last argument",
         {u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut"_s, u"-b"_s, u"-m"_s},
         "FEIL: Finner ikke kildefil for samflyt!"},
        {"missing data file",
         {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"ingen.xml"_s, u"-r"_s, u"ut"_s, u"-b"_s},
         "FEIL: Finner ikke fil med fletteinformasjon!"},
        {"result folder missing",
         {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"finnes/ikke/ut"_s,
          u"-b"_s},
         "FEIL: Feil under oppretting av ny fil: finnes/ikke/ut  (3)"},
        {"full disk",
         {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"/dev/full"_s, u"-b"_s},
         "FEIL: Feil under lukking av fil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut"_s)));
}

// The family's programs pass each other switches: one the program does not know is named, on
// standard error and in the log, and the run goes on; a value is never taken for a switch.
TEST_F(Program, AnUnknownSwitchIsNamedAndTheRunGoesOn) {
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const Outcome r = run({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s,
                           u"ut.txt"_s, u"--strengg"_s, u"--user"_s, u"-x"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, u"ADVARSEL: ukjent valg «--strengg» blir ikke brukt\n"_s);
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    const QString log = QString::fromLatin1(env.read(u"appdata/Morvikan/log/samflyt.log"_s));
    EXPECT_EQ(log.count(u"ukjent valg"_s), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(u" ADVARSEL: ukjent valg «--strengg» blir ikke brukt"_s));
}

// "-b" without "-r" says what is missing and how to give it, once the files to read are found.
TEST_F(Program, ABatchWithoutAResultSaysHowToGiveIt) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    Outcome r = run({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(u"FEIL: Resultatfilen mangler: gi den med -r RESULTAT"_s))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u"oppretting"_s));
    r = run({u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, u"FEIL: Finner ikke kildefil for samflyt!\n"_s);
}

// A strict run, asked for by the switch or by the settings, names the object and its holes on
// standard error and exits with 1; the earlier result stays.
TEST_F(Program, AStrictRunExitsWithOneAndKeepsTheEarlierResult) {
    env.write(u"work/mal.flettemal"_s, "[k.a] [k.b]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QStringList args = {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s,
                              u"-r"_s, u"ut.txt"_s,        u"-b"_s};
    for (const bool bySettings : {false, true}) {
        SCOPED_TRACE(bySettings);
        env.write(u"work/ut.txt"_s, "forrige\r\n");
        env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
                  bySettings ? "[STANDARD]\r\nStrictTokens=1\r\n" : "[STANDARD]\r\n");
        const Outcome r = run(bySettings ? args : args + QStringList{u"--streng"_s});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, u"FEIL: Objektet har ufylte felt [k.b]: ut.txt er ikke skrevet.\n"_s);
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("forrige\r\n"));
    }
    // Without either, the result is written with its hole, as always.
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nStrictTokens=0\r\n");
    const Outcome r = run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1 [k.b]\r\n"));
}

TEST_F(Program, WithoutADisplayOnlyBatchModeRuns) {
    env.write(u"work/mal.flettemal"_s, "x\n");
    const Outcome r = run({u"-m"_s, u"mal.flettemal"_s});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(u"-b"_s));
}

TEST_F(Program, FileNamesArePassedAsData) {
    // Blanks, quotes, ";" and "$(...)" in names are plain characters of the name.
    const QString odd = u"a b;'\"$(touch pwned).flettemal"_s;
    env.write(u"work/"_s + odd, "[k.a]\n");
    env.write(u"work/-data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const Outcome r =
        run({u"-m"_s, odd, u"-d"_s, u"-data.xml"_s, u"-r"_s, u"ut $(x).txt"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut $(x).txt"_s), QByteArray("1\r\n"));
    EXPECT_FALSE(QFile::exists(env.path(u"work/pwned"_s)));
}

TEST_F(Program, ABatchRunWithLoggingLeavesItsLinesAfterTheEarlierRuns) {
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
              "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
    const QStringList args = {u"-m"_s, u"ingen.flettemal"_s, u"-d"_s, u"ingen.xml"_s, u"-b"_s};
    EXPECT_EQ(run(args).exitCode, 1);
    EXPECT_EQ(run(args).exitCode, 1);
    const QString log = QString::fromLatin1(env.read(u"appdata/Morvikan/log/samflyt.log"_s));
    const QStringList expectedOrder = {u" START: "_s,
                                       u" INIFIL: "_s,
                                       u" BRUKER: "_s,
                                       u" LOGIN: "_s,
                                       u" FEIL: Finner ikke kildefil for samflyt!"_s,
                                       u" FEIL: Finner ikke fil med fletteinformasjon!"_s,
                                       u" Oppdaterer "_s,
                                       u" AVSLUTTER PROGRAM. 2 feilmeldinger og 0 advarsler"_s};
    qsizetype at = 0;
    for (int runNo = 0; runNo < 2; ++runNo) {
        for (const QString& part : expectedOrder) {
            const qsizetype found = log.indexOf(part, at);
            ASSERT_GE(found, 0) << "run " << runNo << ": " << part.toStdString() << "\n"
                                << log.toStdString();
            at = found + part.size();
        }
    }
}

TEST_F(Program, AnUnreadableSettingsFileStopsTheStart) {
    const QString settings = env.path(u"appdata/Morvikan/etc/morvikan.ini"_s);
    env.stop();
    QFile::remove(settings);
    env.mkdir(u"appdata/Morvikan/etc/morvikan.ini"_s); // a folder where the file should be
    const Outcome r = run({u"-m"_s, u"a"_s, u"-d"_s, u"b"_s, u"-r"_s, u"c"_s, u"-b"_s});
    EXPECT_TRUE(QFileInfo(settings).isDir());
    QDir().rmdir(settings);
    env.start();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(u"Kan ikke lese innstillingsfilen "_s)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(env.path(u"work/c"_s)));
}

// Special files where the settings or the log belong: nothing may block the start or fill the
// memory. An unreadable settings file stops the start; an unreadable log is left alone.
TEST_F(Program, SpecialFilesNeverHangTheStart) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QStringList merge = {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s,
                               u"-r"_s, u"ut.txt"_s,        u"-b"_s};
    const QString settings = env.path(u"appdata/Morvikan/etc/morvikan.ini"_s);
    const QString log = env.path(u"appdata/Morvikan/log/samflyt.log"_s);
    const auto fifo = [](const QString& path) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    };
    const auto zero = [](const QString& path) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path));
    };
    struct Case {
        const char* what;
        QString path;
        std::function<void(const QString&)> make;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"a FIFO as the settings file in the current folder", env.path(u"work/morvikan.ini"_s),
         fifo, 3},
        {"a FIFO as the settings file", settings, fifo, 3},
        {"a link to /dev/zero as the settings file", settings, zero, 3},
        {"a FIFO as the log", log, fifo, 0},
        {"a link to /dev/zero as the log", log, zero, 0},
    };
    env.stop();
    const QByteArray ini = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, ini + "[STANDARD]\r\nLogToFile=1\r\n");
        c.make(c.path);
        QFile::remove(env.path(u"work/ut.txt"_s));
        const Outcome r = run(merge, 10);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(kindOf(c.path) == S_IFIFO || kindOf(c.path) == S_IFLNK) << "left as it was";
        if (c.exitCode == 3) {
            EXPECT_TRUE(r.err.contains(u"Kan ikke lese innstillingsfilen "_s + c.path))
                << r.err.toStdString();
        } else {
            EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
        }
        QFile::remove(c.path);
    }
    env.start();
}

// A file name that is no valid UTF-8 (an old share's Latin-1) still names its file.
TEST_F(Program, FileNamesThatAreNoUtf8AreMergedAsTheyAre) {
    const QByteArray work = QFile::encodeName(env.work());
    const QByteArray mal = "mal\xe6\xf8\xe5.flettemal";
    const QByteArray data = "data\xe6.xml";
    const QByteArray result = "ut\xe5.txt";
    for (const auto& [name, content] :
         {std::pair{mal, QByteArray("[k.a]\n")},
          std::pair{data, QByteArray("<?xml version=\"1.0\" ?>\n"
                                     "<r>\n<k>\n<a>1</a>\n</k>\n")}}) {
        FILE* file = std::fopen((work + '/' + name).constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.constData(), 1, size_t(content.size()), file);
        std::fclose(file);
    }
    const Outcome r = runBytes({"-m", mal, "-d", data, "-r", result, "-b"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    FILE* out = std::fopen((work + '/' + result).constData(), "rb");
    ASSERT_NE(out, nullptr) << "the result keeps the name it was given";
    char bytes[16] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, out);
    std::fclose(out);
    EXPECT_EQ(QByteArray(bytes, qsizetype(n)), QByteArray("1\r\n"));
    for (const QByteArray& name : {mal, data, result})
        ::unlink((work + '/' + name).constData());
}

TEST_F(Program, AResultOverItsOwnTemplateIsRefused) {
    const QByteArray mal = "[k.a]\n";
    env.write(u"work/t.flettemal"_s, mal);
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const Outcome r = run(
        {u"-m"_s, u"t.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"./t.flettemal"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"Feil under oppretting av ny fil: ./t.flettemal  (32)"_s))
        << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/t.flettemal"_s), mal);
}

// A result never replaces the program's own settings or log, by any path, also one not made yet:
// the run refuses it as a file in use, as for its template, and every setting stays.
TEST_F(Program, AResultOverTheProgramsOwnSettingsOrLogIsRefused) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    env.stop();
    const QByteArray settings = "[STANDARD]\r\nLogToFile=1\r\nEgen=ja\r\n";
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, settings);
    QFile::remove(env.path(u"appdata/Morvikan/log/samflyt.log"_s));
    ASSERT_TRUE(QFile::link(env.path(u"appdata/Morvikan/etc"_s), env.path(u"work/etc"_s)));
    const std::vector<std::pair<const char*, QString>> cases = {
        {"the log, not made yet", env.path(u"appdata/Morvikan/log/samflyt.log"_s)},
        {"the log", u"../appdata/Morvikan/log/./samflyt.log"_s},
        {"the shared settings", u"../appdata/Morvikan/etc/morvikan.ini"_s},
        {"the shared settings through a link to its folder", u"etc/morvikan.ini"_s},
        {"the personal settings, not made yet", env.path(u"appdata/Morvikan/etc/KARI.INI"_s)},
    };
    for (const auto& [what, result] : cases) {
        SCOPED_TRACE(what);
        const Outcome r = run({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, result,
                               u"-b"_s, u"--user"_s, u"kari"_s});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"Feil under oppretting av ny fil: "_s + result + u"  (32)"_s))
            << r.err.toStdString();
        EXPECT_TRUE(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s).contains("Egen=ja\r\n"));
        EXPECT_FALSE(QFile::exists(env.path(u"appdata/Morvikan/etc/KARI.INI"_s)));
        EXPECT_TRUE(env.read(u"appdata/Morvikan/log/samflyt.log"_s).contains(" START: "));
    }
    env.start();
}

namespace {

// Rounds of the test below; `make soak` asks for many more.
int concurrentRounds() {
    const int asked = qEnvironmentVariableIntValue("SAMFLYT_SOAK_ROUNDS");
    return asked > 0 ? asked : 15;
}

} // namespace

// Runs of the family at the same time lose nothing. Six runs of the program at a time, fifteen
// rounds with fixed names, and in each round two runs of a sibling program that writes settings
// of its own: every run's start and end lines reach the log, every key any run wrote reaches the
// settings file.
TEST_F(Program, ConcurrentRunsLoseNothing) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
              "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(u"DISPLAY"_s);
    e.remove(u"WAYLAND_DISPLAY"_s);
    e.insert(u"APPDATA"_s, env.appData());
    const int rounds = concurrentRounds();
    constexpr int kRuns = 6;
    constexpr int kSiblings = 2;
    QStringList users;
    QStringList siblings;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        auto start = [&](const QString& program, const QStringList& args) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(e);
            p->setWorkingDirectory(env.work());
            p->start(program, args);
            running.push_back(std::move(p));
        };
        for (int i = 0; i < kRuns + kSiblings; ++i) {
            const QString name = u"R"_s + QString::number(round) + u"N"_s + QString::number(i);
            if (i < kRuns) {
                users.append(name);
                start(QStringLiteral(SAMFLYT_BINARY),
                      {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s,
                       name + u".txt"_s, u"-b"_s, u"--user"_s, name});
            } else {
                siblings.append(name);
                start(QStringLiteral(SAMFLYT_SIBLING), {name});
            }
        }
        for (const auto& p : running) {
            ASSERT_TRUE(p->waitForFinished(60000));
            ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        }
    }

    const QString log = QString::fromLatin1(env.read(u"appdata/Morvikan/log/samflyt.log"_s));
    EXPECT_EQ(log.count(u" START: "_s), users.size());
    EXPECT_EQ(log.count(u" AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler\r\n"_s), users.size());
    for (const QString& user : users)
        EXPECT_EQ(log.count(u" BRUKER: "_s + user + u"\r\n"_s), 1) << user.toStdString();
    const QByteArray siblingLog = env.read(u"appdata/Morvikan/log/test_sibling.log"_s);
    for (const QString& sibling : siblings) {
        EXPECT_EQ(siblingLog.count(" S\xD8SKEN: " + sibling.toLatin1() + "\r\n"), 1)
            << sibling.toStdString();
    }

    const QByteArray ini = env.read(u"appdata/Morvikan/etc/morvikan.ini"_s);
    for (const QString& sibling : siblings) {
        SCOPED_TRACE(sibling.toStdString());
        EXPECT_TRUE(ini.contains("[S\xD8SKEN-" + sibling.toLatin1() +
                                 "]\r\nNavn=" + sibling.toLatin1() + "\r\n"));
        EXPECT_TRUE(ini.contains("\r\n" + sibling.toLatin1() + "=1\r\n"));
    }
    for (const char* key :
         {"MODIFIED_TIME=", "MODIFIED_NAME=", "MODIFIED_PROGRAM=", "MODIFIED_USER=",
          "MODIFIED_INIVERSION=", "etc_folder=", "log_folder=", "LogToFile=1", "VerboseLogging=1"})
        EXPECT_EQ(ini.count(QByteArray("\r\n") + key), 1) << key;
    env.start();
}

// A batch run without a display needs Qt Core only: the program does not even name the widget
// or graphics libraries, so they are never loaded. Nor the ZIP library and the crypto library it
// needs, which would double the loader's work at every start; it is loaded for spreadsheets only.
TEST_F(Program, TheProgramNeedsNoWidgetOrZipLibrary) {
    QProcess ldd;
    ldd.start(u"ldd"_s, {QStringLiteral(SAMFLYT_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString needed = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(needed.contains(u"libQt6Core"_s)) << needed.toStdString();
    EXPECT_FALSE(needed.contains(u"libQt6Widgets"_s)) << needed.toStdString();
    EXPECT_FALSE(needed.contains(u"libQt6Gui"_s)) << needed.toStdString();
    EXPECT_FALSE(needed.contains(u"libzip"_s)) << needed.toStdString();
    EXPECT_FALSE(needed.contains(u"libcrypto"_s)) << needed.toStdString();
}

// The loader looks for the program's libraries only in the program's own folders, never in the
// folder it is started in, where anyone may have put a library of the same name.
TEST_F(Program, LibrariesInTheWorkingFolderAreNeverLoaded) {
    for (const char* library : {"libQt6Core.so.6", "libsamflyt_core.so", "libc.so.6"})
        env.write(u"work/"_s + QLatin1String(library), "no library");
    const Outcome r = run({u"--version"_s});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u"error while loading"_s)) << r.err.toStdString();
}

namespace {

const QStringList kMerge = {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s,
                            u"-r"_s, u"ut.txt"_s,        u"-b"_s};

} // namespace

// With a display the window module is loaded and the batch merge runs in the main form; the
// installed tree finds its module as the build tree does.
TEST_F(Program, WithADisplayTheWindowModuleRunsTheBatch) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    Outcome r = runWithDisplay(QStringLiteral(SAMFLYT_BINARY), kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));

    const QString prefix = env.path(u"installert"_s);
    QProcess install;
    install.start(u"cmake"_s,
                  {u"--install"_s, QStringLiteral(SAMFLYT_BUILD_DIR), u"--prefix"_s, prefix});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().constData();
    QFile::remove(env.path(u"work/ut.txt"_s));
    r = runWithDisplay(prefix + u"/bin/samflyt"_s, kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
}

// A module that is missing, broken or from another build of the program: a clear message and the
// exit status 2, never a crash or a wait. Without a display the module is not needed at all.
TEST_F(Program, AWindowModuleThatDoesNotFitIsRefused) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString program = copyOfProgram();
    ASSERT_FALSE(program.isEmpty());
    const QString module = env.path(u"kopi/samflyt-window.so"_s);
    const QByteArray built = builtModule();
    ASSERT_GT(built.size(), 20000);
    const auto fifo = [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(module).constData(), 0644), 0); };
    const auto cannotLoad = u"samflyt: kan ikke laste vindusmodulen: "_s + module;
    struct Case {
        std::string what;
        std::function<void()> place;
        QString message;
    };
    std::vector<Case> cases = {
        {"missing", [] {}, u"samflyt: finner ikke vindusmodulen"_s},
        {"not a library", [&] { env.write(u"kopi/samflyt-window.so"_s, "ikke et bibliotek"); },
         cannotLoad + u" er ikke et bibliotek for dette systemet"_s},
        {"from another build",
         [&] { QFile::copy(QStringLiteral(SAMFLYT_OTHER_WINDOW_MODULE), module); },
         u"hører til en annen utgave av programmet"_s},
        {"a FIFO", fifo, cannotLoad + u" er ikke en vanlig fil"_s},
        {"a folder", [&] { env.mkdir(u"kopi/samflyt-window.so"_s); },
         cannotLoad + u" er ikke en vanlig fil"_s},
    };
    // Cut anywhere, from inside the file header to its very last byte.
    for (const qsizetype size :
         {qsizetype(0), qsizetype(3), qsizetype(4), qsizetype(63), qsizetype(64), qsizetype(1000),
          qsizetype(4096), qsizetype(20000), built.size() / 2, built.size() - 1}) {
        cases.push_back({"cut to " + std::to_string(size) + " bytes",
                         [&, size] { env.write(u"kopi/samflyt-window.so"_s, built.left(size)); },
                         cannotLoad + (size < 4 ? u" er ikke et bibliotek for dette systemet"_s
                                                : u" er ufullstendig"_s)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(module);
        QDir(module).removeRecursively();
        c.place();
        const Outcome r = runProgram(program, kMerge, 20, true);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("<missing>"));
    }
    QFile::remove(module);
    fifo();
    const Outcome headless = runProgram(program, kMerge, 20);
    EXPECT_EQ(headless.exitCode, 0) << headless.err.toStdString();
    EXPECT_EQ(kindOf(module), mode_t(S_IFIFO)) << "not even looked at";
}

// Bytes changed anywhere in the module's first 4 KB: refused with the message, never a crash. The
// file header's fields about sections are the only bytes there the loader never reads; a module
// changed in one of them may be refused or run, but never crash.
TEST_F(Program, AWindowModuleWithChangedBytesIsRefused) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString program = copyOfProgram();
    ASSERT_FALSE(program.isEmpty());
    const QByteArray built = builtModule();
    ASSERT_GT(built.size(), 4096);
    const auto aboutSections = [](size_t at) {
        const auto in = [at](size_t field, size_t size) {
            return at >= field && at < field + size;
        };
        return in(offsetof(Elf64_Ehdr, e_shoff), 8) || in(offsetof(Elf64_Ehdr, e_shentsize), 6);
    };
    std::mt19937 random(20260316);
    for (int round = 0; round < 100; ++round) {
        QByteArray changed = built;
        const size_t at = random() % 4096;
        changed[qsizetype(at)] = char(changed[qsizetype(at)] ^ char(1 + random() % 255));
        env.write(u"kopi/samflyt-window.so"_s, changed);
        QFile::remove(env.path(u"work/ut.txt"_s));
        SCOPED_TRACE("byte " + std::to_string(at));
        const Outcome r = runProgram(program, kMerge, 20, true);
        if (aboutSections(at)) {
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2) << r.err.toStdString();
            continue;
        }
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(u"samflyt: kan ikke laste vindusmodulen: "_s) ||
                    r.err.contains(u" er skadet eller hører til en annen utgave av programmet"_s))
            << r.err.toStdString();
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("<missing>"));
    }
}

// A pipeline sees the audit on standard error whatever the log switch says, and the exit status
// stays that of the merge.
TEST_F(Program, ABatchRunTellsItsCallerWhichTokensWereNotFilled) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogUnresolvedTokens=1\r\n");
    env.start();
    env.write(u"work/mal.flettemal"_s, "[k.a] [k.mangler]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n<b>2</b>\n</k>\n");
    const Outcome r = run(kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, u"HINT: Ufylt felt [k.mangler] i linje 1\nHINT: Ubrukt variabel [k.b]\n"_s);
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1 [k.mangler]\r\n"));
}

// Hints by the ten thousand reach standard error in blocks, not a write and a flush each: the
// text is the same, line for line, across the edges of the blocks. A letter of the code page
// arrives in UTF-8; a NUL is shown escaped, as every control character is.
TEST_F(Program, ManyHintsReachStandardErrorWhole) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogUnresolvedTokens=1\r\n");
    env.start();
    QByteArray mal;
    QString expected;
    for (int n = 1; n <= 40000; ++n) {
        mal += "[k.m" + QByteArray::number(n) + "\xE6]\n";
        expected += u"HINT: Ufylt felt [k.m"_s + QString::number(n) + u"æ] i linje "_s +
                    QString::number(n) + u'\n';
    }
    mal += QByteArray("[k.x\0y]\n", 8);
    expected += u"HINT: Ufylt felt [k.x\\x00y] i linje 40001\n"_s;
    expected += u"HINT: Ubrukt variabel [k.a]\n"_s;
    env.write(u"work/mal.flettemal"_s, mal);
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const Outcome r = run(kMerge);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_GT(r.err.toUtf8().size(), 1 << 20);
    EXPECT_EQ(r.err, expected);
}

// A data file's object name that holds ESC sequences reaches neither the terminal nor the log raw:
// the audit's lines show it escaped on standard error and in the log.
TEST_F(Program, ControlCharactersOfDataReachNeitherTerminalNorLogRaw) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
              "[STANDARD]\r\nLogToFile=1\r\nLogUnresolvedTokens=1\r\n");
    env.start();
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s,
              "<?xml version=\"1.0\" ?>\n<r>\n<k\x1b[2J\x1b]0;x\x07>\n<a>1</a>\n"
              "</k\x1b[2J\x1b]0;x\x07>\n</r>\n");
    const Outcome r = run(kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"[k\\x1b[2J\\x1b]0;x\\x07.a]"_s)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u'\x1b')) << r.err.toStdString();
    const QByteArray log = env.read(u"appdata/Morvikan/log/samflyt.log"_s);
    EXPECT_TRUE(log.contains("[k\\x1b[2J\\x1b]0;x\\x07.a]")) << log.toStdString();
    EXPECT_FALSE(log.contains('\x1b') || log.contains('\x07'));
}

// A log of 100 MB costs a run neither time nor memory: it is not read, and this run's lines are
// appended to it. The run's peak memory stays that of a run with an empty log.
TEST_F(Program, ABigLogCostsARunNoMemory) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    env.start();
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString log = env.path(u"appdata/Morvikan/log/samflyt.log"_s);
    // The peak resident memory of one run, in KiB.
    const auto peakOfARun = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("APPDATA", QFile::encodeName(env.appData()).constData(), 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            if (::chdir(QFile::encodeName(env.work()).constData()) == 0)
                ::execl(SAMFLYT_BINARY, SAMFLYT_BINARY, "-m", "mal.flettemal", "-d", "data.xml",
                        "-r", "ut.txt", "-b", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return qint64(usage.ru_maxrss);
    };
    QFile::remove(log);
    const qint64 small = peakOfARun();
    constexpr qint64 kSize = 100 << 20;
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(kSize - 2)); // sparse: no disk space for it
        ASSERT_TRUE(file.seek(kSize - 2));
        ASSERT_EQ(file.write("\r\n"), 2);
    }
    const qint64 big = peakOfARun();
    EXPECT_LT(big, small + 8 * 1024) << "KiB, against " << small << " KiB with an empty log";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_GT(file.size(), kSize);
    ASSERT_TRUE(file.seek(kSize - 2));
    const QByteArray added = file.readAll();
    EXPECT_TRUE(added.startsWith("\r\n")) << added.toStdString();
    EXPECT_TRUE(added.contains(" START: ")) << added.toStdString();
}

// Whatever the umask lets through, nothing the program makes (settings, log, folders, result) is
// writable by everyone.
TEST_F(Program, NothingTheProgramWritesIsWritableByEveryone) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString appData = env.path(u"ny-bruker"_s);
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(0);
        ::setenv("APPDATA", QFile::encodeName(appData).constData(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (::chdir(QFile::encodeName(env.work()).constData()) == 0)
            ::execl(SAMFLYT_BINARY, SAMFLYT_BINARY, "-m", "mal.flettemal", "-d", "data.xml", "-r",
                    "ut.txt", "-b", "--debug", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QStringList everyone;
    QDirIterator it(appData, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList made = {env.path(u"work/ut.txt"_s)};
    while (it.hasNext())
        made.append(it.next());
    for (const QString& path : made) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        if (st.st_mode & S_IWOTH)
            everyone.append(path);
    }
    EXPECT_GT(made.size(), 20) << "the folder tree, the settings file and the result";
    EXPECT_EQ(everyone, QStringList());
}

// --version and --help answer on standard output and touch nothing: no settings file, no log, no
// folder, no window (a display is there, and nothing loads the window module).
TEST_F(Program, HelpAndVersionTouchNothing) {
    const QString fresh = env.path(u"tom"_s);
    env.mkdir(u"tom"_s);
    for (const QString& asked : {u"--version"_s, u"--help"_s}) {
        SCOPED_TRACE(asked.toStdString());
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(u"APPDATA"_s, fresh);
        e.insert(u"DISPLAY"_s, u":99"_s);
        e.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(fresh);
        p.start(QStringLiteral(SAMFLYT_BINARY), {asked});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (asked == u"--version"_s) {
            EXPECT_EQ(out, u"Samflyt 5.36\n"_s);
        } else {
            for (const char* word : {"-m MAL", "-d DATA", "-r RESULTAT", "-b ", "--debug",
                                     "-install", "-ip", "--user", "--alle", "Avslutningsstatus"})
                EXPECT_TRUE(out.contains(QLatin1String(word))) << word;
            EXPECT_TRUE(out.contains(fresh + u"/Morvikan/etc/morvikan.ini"_s));
            EXPECT_TRUE(out.contains(fresh + u"/Morvikan/log/samflyt.log"_s));
        }
        EXPECT_EQ(QDir(fresh).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

// The program's --help lists every switch of the table that is shown, each at a line's start.
TEST_F(Program, HelpListsEverySwitchOfTheTable) {
    QProcess p;
    p.start(QStringLiteral(SAMFLYT_BINARY), {u"--help"_s});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const runtime::SwitchEntry& entry : runtime::Switches()) {
        const QString line = u"\n  "_s + QLatin1String(entry.name) + u' ';
        EXPECT_EQ(out.contains(line), entry.help != nullptr) << entry.name;
    }
}

namespace {

// The value of a key in a desktop entry, or empty.
QString desktopKey(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

int runTool(const QString& program, const QStringList& arguments, QString* output = nullptr,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(300000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// The Debian package, unpacked into a fresh folder: the launcher is valid and names the program
// and the icon where they are, the template type it opens is declared as plain text with its
// file name pattern, the desktop picks Samflyt for a template, and the program from the package
// merges in batch and with its window.
TEST_F(Program, ThePackageInstallsWhereItsLauncherAndTypesSay) {
    const QString packages = env.path(u"pakker"_s);
    QString said;
    ASSERT_EQ(runTool(u"cpack"_s,
                      {u"-G"_s, u"DEB"_s, u"-B"_s, packages, u"--config"_s,
                       QStringLiteral(SAMFLYT_BUILD_DIR "/CPackConfig.cmake")},
                      &said),
              0)
        << said.toStdString();
    const QStringList debs = QDir(packages).entryList({u"samflyt_*.deb"_s}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << said.toStdString();
    const QString root = env.path(u"rot"_s);
    ASSERT_EQ(runTool(u"dpkg-deb"_s, {u"-x"_s, packages + u'/' + debs[0], root}), 0);
    const QString share = root + u"/usr/share"_s;

    const QString launcher = share + u"/applications/no.morvikan.samflyt.desktop"_s;
    EXPECT_EQ(runTool(u"desktop-file-validate"_s, {launcher}, &said), 0) << said.toStdString();
    EXPECT_EQ(desktopKey(launcher, u"Name"_s), u"Morvikan Samflyt"_s);
    EXPECT_EQ(desktopKey(launcher, u"Categories"_s), u"Office;"_s);
    EXPECT_EQ(desktopKey(launcher, u"Exec"_s), u"samflyt -m %f"_s);
    EXPECT_TRUE(QFileInfo(root + u"/usr/bin/samflyt"_s).isExecutable());
    const QString icon = desktopKey(launcher, u"Icon"_s);
    QDirIterator icons(share + u"/icons/hicolor"_s, {icon + u".svg"_s, icon + u".png"_s},
                       QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(icons.hasNext()) << "the icon " << icon.toStdString() << " in the hicolor theme";

    // The type the launcher opens, as the desktop's own database compiles it.
    ASSERT_EQ(runTool(u"update-mime-database"_s, {share + u"/mime"_s}), 0);
    QFile globs(share + u"/mime/globs2"_s);
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QByteArray patterns = globs.readAll();
    EXPECT_TRUE(patterns.contains(":text/x-morvikan-flettemal:*.flettemal"));
    EXPECT_TRUE(patterns.contains(":text/x-morvikan-fletteresultat:*.fletteresultat"));
    QFile subclasses(share + u"/mime/subclasses"_s);
    ASSERT_TRUE(subclasses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(subclasses.readAll().contains("text/x-morvikan-flettemal text/plain"));
    EXPECT_EQ(desktopKey(launcher, u"MimeType"_s), u"text/x-morvikan-flettemal;"_s);
    ASSERT_EQ(runTool(u"update-desktop-database"_s, {share + u"/applications"_s}), 0);
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert(u"XDG_DATA_DIRS"_s, share);
    desktop.insert(u"XDG_DATA_HOME"_s, env.path(u"home/.local/share"_s));
    desktop.insert(u"XDG_CONFIG_HOME"_s, env.path(u"home/.config"_s));
    runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"text/x-morvikan-flettemal"_s}, &said,
            desktop);
    EXPECT_TRUE(said.startsWith(u"no.morvikan.samflyt.desktop"_s)) << said.toStdString();

    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    // Nor does the installed program load a library from the folder it is started in.
    env.write(u"work/libQt6Core.so.6"_s, "no library");
    const QString program = root + u"/usr/bin/samflyt"_s;
    for (const bool display : {false, true}) {
        SCOPED_TRACE(display ? "with a display" : "without");
        QFile::remove(env.path(u"work/ut.txt"_s));
        const Outcome r =
            display ? runWithDisplay(program, kMerge) : runProgram(program, kMerge, 60);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    }
}

// Stripped as an installation or a package may strip it, the module is still the program's own:
// what the loader reads of it does not change.
TEST_F(Program, AStrippedWindowModuleIsStillItsOwn) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString program = copyOfProgram();
    ASSERT_FALSE(program.isEmpty());
    const QString module = env.path(u"kopi/samflyt-window.so"_s);
    const QByteArray built = builtModule();
    const std::vector<QStringList> strips = {
        {u"--strip-all"_s},
        {u"--strip-debug"_s},
        // As Debian's packaging strips a shared library.
        {u"--remove-section=.comment"_s, u"--remove-section=.note"_s, u"--strip-unneeded"_s},
    };
    for (const QStringList& options : strips) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        QFile::remove(module);
        ASSERT_TRUE(QFile::copy(QStringLiteral(SAMFLYT_WINDOW_MODULE), module));
        QString said;
        ASSERT_EQ(runTool(u"strip"_s, options + QStringList{module}, &said), 0)
            << said.toStdString();
        EXPECT_NE(env.read(u"kopi/samflyt-window.so"_s), built) << "strip changed nothing";
        QFile::remove(env.path(u"work/ut.txt"_s));
        const Outcome r = runWithDisplay(program, kMerge);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    }

    const QString prefix = env.path(u"installert"_s);
    QString said;
    ASSERT_EQ(runTool(u"cmake"_s,
                      {u"--install"_s, QStringLiteral(SAMFLYT_BUILD_DIR), u"--prefix"_s, prefix,
                       u"--strip"_s},
                      &said),
              0)
        << said.toStdString();
    QFile::remove(env.path(u"work/ut.txt"_s));
    const Outcome r = runWithDisplay(prefix + u"/bin/samflyt"_s, kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
}

// --- The result, whole or not at all ----------------------------------------------------------

namespace {

// Rounds for the tests that race the program: a few seconds in `make test`, as many as asked for
// in `make soak` (SAMFLYT_SOAK_ROUNDS).
int rounds(int usual) {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("SAMFLYT_SOAK_ROUNDS", &ok);
    return ok && asked > 0 ? asked : usual;
}

// Starts the program headless in folder, its output thrown away; its process id.
pid_t spawn(const QStringList& args, const QString& appData, const QString& folder,
            const QString& program = QStringLiteral(SAMFLYT_BINARY)) {
    QList<QByteArray> bytes = {QFile::encodeName(program)};
    for (const QString& arg : args)
        bytes.append(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray appDataBytes = QFile::encodeName(appData);
    const QByteArray folderBytes = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("APPDATA", appDataBytes.constData(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (::chdir(folderBytes.constData()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A template of some megabytes and two data files whose values have the same length, so that the
// two results differ only in their values.
class Results : public Program {
protected:
    void SetUp() override {
        QByteArray mal;
        for (int i = 0; mal.size() < 6 * 1024 * 1024; ++i)
            mal += "Linje " + QByteArray::number(i) + " til [k.a], fra [k.b]\n";
        env.write(u"work/mal.flettemal"_s, mal);
        for (const char* which : {"a", "b"}) {
            const QByteArray v = QByteArray(which).repeated(6);
            env.write(u"work/"_s + QLatin1String(which) + u".xml"_s,
                      "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>" + v + "</a>\n<b>" + v +
                          "</b>\n</k>\n");
        }
        for (const char* which : {"a", "b"}) {
            const QString name = QLatin1String(which) + u".fasit"_s;
            ASSERT_EQ(run(merge(QLatin1String(which), name)).exitCode, 0);
            expected.append(env.read(u"work/"_s + name));
        }
        ASSERT_NE(expected[0], expected[1]);
        ASSERT_EQ(expected[0].size(), expected[1].size());
    }
    static QStringList merge(const QString& data, const QString& result = u"ut.txt"_s) {
        return {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, data + u".xml"_s, u"-r"_s, result, u"-b"_s};
    }
    // What the run left in the work folder beyond its own files.
    QStringList leftovers() const {
        QStringList names =
            QDir(env.work())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& own :
             {u"mal.flettemal"_s, u"a.xml"_s, u"b.xml"_s, u"a.fasit"_s, u"b.fasit"_s, u"ut.txt"_s})
            names.removeAll(own);
        return names;
    }
    bool whole(const QByteArray& bytes) const { return expected.contains(bytes); }

    QList<QByteArray> expected; // the results of a.xml and b.xml
};

} // namespace

// A run killed at any moment leaves the previous result whole or the new one whole, never a part
// of one. Killed between naming the new result and putting it in place, it may leave that new
// result, whole, beside it under a temporary's name.
TEST_F(Results, AKilledRunNeverLeavesAHalfResultNorLosesThePreviousOne) {
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(run(merge(u"a"_s)).exitCode, 0);
    const qint64 runTime = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000); // microseconds
    std::mt19937 random(1604);
    for (int round = 0, all = rounds(25); round < all; ++round) {
        env.write(u"work/ut.txt"_s, expected[0]);
        const pid_t child = spawn(merge(u"b"_s), env.appData(), env.work());
        ::usleep(useconds_t(random() % (runTime * 5 / 4)));
        ::kill(child, SIGKILL);
        waitFor(child);
        const QByteArray now = env.read(u"work/ut.txt"_s);
        ASSERT_TRUE(whole(now)) << "round " << round << ": " << now.size() << " bytes";
        for (const QString& left : leftovers()) {
            ASSERT_TRUE(left.startsWith(u".ut.txt.samflyt-"_s)) << left.toStdString();
            ASSERT_TRUE(whole(env.read(u"work/"_s + left))) << left.toStdString();
            QFile::remove(env.work() + u'/' + left);
        }
    }
}

// Two runs writing one result at the same time with different data: the result is one of theirs,
// whole, and both say they ended well.
TEST_F(Results, TwoRunsWritingOneResultLeaveOneWholeResult) {
    for (int round = 0, all = rounds(8); round < all; ++round) {
        QFile::remove(env.work() + u"/ut.txt"_s);
        const pid_t first = spawn(merge(u"a"_s), env.appData(), env.work());
        const pid_t second = spawn(merge(u"b"_s), env.appData(), env.work());
        EXPECT_EQ(waitFor(first), 0);
        EXPECT_EQ(waitFor(second), 0);
        const QByteArray now = env.read(u"work/ut.txt"_s);
        ASSERT_TRUE(whole(now)) << "round " << round << ": " << now.size() << " bytes";
        ASSERT_EQ(leftovers(), QStringList());
    }
}

// Settings and log whose folders the user may not write, the files themselves writable: both are
// written in place, and a batch whose merge went well ends with 0.
TEST_F(Program, SettingsAndLogInFoldersTheUserCannotWriteAreSaved) {
    env.stop();
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString ini =
        env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    const QString log = env.write(u"appdata/Morvikan/log/samflyt.log"_s, "tidligere linje\r\n");
    const auto chmod = [](const QString& path, mode_t mode) {
        ::chmod(QFile::encodeName(path).constData(), mode);
    };
    // Every folder open to the ordinary user the run is made as, but these two; the family's tree
    // is that user's own, as one every user may change is no place for anyone's settings.
    QDirIterator folders(env.path(QString()), QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    chmod(env.path(QString()), 0755);
    while (folders.hasNext())
        chmod(folders.next(), 0777);
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    const QString top = env.path(u"appdata/Morvikan"_s);
    QDirIterator tree(top, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    for (QString entry = top; !entry.isEmpty(); entry = tree.hasNext() ? tree.next() : QString()) {
        static_cast<void>(::chown(QFile::encodeName(entry).constData(), user, user));
        if (QFileInfo(entry).isDir())
            chmod(entry, 0755);
    }
    for (const QString& file : {ini, log})
        chmod(file, 0666);
    for (const QString& folder : {QFileInfo(ini).path(), QFileInfo(log).path()})
        chmod(folder, 0555);
    const QString program = copyOfProgram();
    ASSERT_FALSE(program.isEmpty());
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::_exit(waitFor(spawn(kMerge, env.appData(), env.work(), program)));
    }
    const int status = waitFor(child);
    for (const QString& folder : {QFileInfo(ini).path(), QFileInfo(log).path()})
        chmod(folder, 0755);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s).contains("MODIFIED_TIME="));
    EXPECT_TRUE(env.read(u"appdata/Morvikan/log/samflyt.log"_s).startsWith("tidligere linje\r\n"));
    EXPECT_TRUE(env.read(u"appdata/Morvikan/log/samflyt.log"_s).contains(" START: "));
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    env.start();
}

// Links planted by another user in a shared folder (sticky, writable by everyone) where the run
// writes its settings, its log or its result: none is followed and what they point to stays byte
// for byte. A log or result not written means the run did not end well; a settings file in the
// working folder that is another user's link is passed over for the user's own settings.
TEST_F(Program, LinksPlantedInASharedFolderAreNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link as another user needs root";
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QByteArray original = "[STANDARD]\r\nLogToFile=1\r\n; offerets egen fil\r\n";
    const auto shared = [](const QString& folder) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 01777);
    };
    const auto plant = [](const QString& target, const QString& link) {
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(target, link));
        EXPECT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    };
    const QString delt = env.path(u"delt"_s);
    const QString logFolder = env.path(u"appdata/Morvikan/log"_s);
    struct Case {
        const char* what;
        QString link;
        QString folder; // where the program runs
        QStringList args;
        bool endsWell = false;
    };
    const QStringList merge = {u"-m"_s, env.path(u"work/mal.flettemal"_s), u"-d"_s,
                               env.path(u"work/data.xml"_s), u"-b"_s};
    const std::vector<Case> cases = {
        {"the settings file in the current folder", delt + u"/morvikan.ini"_s, delt,
         merge + QStringList{u"-r"_s, env.path(u"work/ut.txt"_s)}, true},
        {"the log", logFolder + u"/samflyt.log"_s, env.work(),
         merge + QStringList{u"-r"_s, u"ut.txt"_s}},
        {"the result", delt + u"/ut.txt"_s, env.work(),
         merge + QStringList{u"-r"_s, delt + u"/ut.txt"_s}},
    };
    shared(delt);
    shared(logFolder);
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogToFile=1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString victim = env.write(u"offer.ini"_s, original);
        plant(victim, c.link);
        const pid_t child = spawn(c.args, env.appData(), c.folder);
        EXPECT_EQ(waitFor(child) == 0, c.endsWell);
        EXPECT_EQ(env.read(u"offer.ini"_s), original);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        QFile::remove(c.link);
    }
    env.start();
}

namespace {

constexpr uid_t kNobody = 65534;

void chownTree(const QString& root, uid_t owner) {
    ::lchown(QFile::encodeName(root).constData(), owner, owner);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), owner, owner);
}

} // namespace

// Root running with another user's application-data folder (as after "su" without "-"): that
// user has made the settings and the log links to root's own files. Neither is followed, nothing
// is written in their folders (their settings are not even read, so the log stays off), the merge
// itself is done, and the run says why on standard error and does not count as a success, as its
// settings were not saved.
TEST_F(Program, RootNeverWritesThroughAnotherUsersFolders) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's folders need root to make";
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QByteArray rootsIni = "[STANDARD]\r\nLogToFile=1\r\n; roots egen fil\r\n";
    const QByteArray rootsLog = "roots egen logg\r\n";
    env.stop();
    const QString top = env.appData() + u"/Morvikan"_s;
    QDir(top).removeRecursively();
    QDir().mkpath(top + u"/etc"_s);
    QDir().mkpath(top + u"/log"_s);
    QDir().mkpath(top + u"/data"_s);
    const QString ini = env.write(u"roots/morvikan.ini"_s, rootsIni);
    const QString log = env.write(u"roots/samflyt.log"_s, rootsLog);
    ASSERT_TRUE(QFile::link(ini, top + u"/etc/morvikan.ini"_s));
    ASSERT_TRUE(QFile::link(log, top + u"/log/samflyt.log"_s));
    chownTree(top, kNobody);
    const QStringList args = {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s,
                              u"-r"_s, u"ut.txt"_s,        u"-b"_s};
    const Outcome r = run(args);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(env.read(u"roots/morvikan.ini"_s), rootsIni);
    EXPECT_EQ(env.read(u"roots/samflyt.log"_s), rootsLog);
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    const QString refusal = u"mappen "_s + top + u" tilhører en annen bruker"_s;
    EXPECT_TRUE(r.err.contains(u"ADVARSEL: Innstillingene i "_s + top +
                               u"/etc/morvikan.ini blir verken lest eller lagret: "_s + refusal))
        << r.err.toStdString();
    QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        struct stat info;
        ASSERT_EQ(::lstat(QFile::encodeName(entry).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, kNobody) << "made by the run: " << entry.toStdString();
    }
    chownTree(top, 0);
    env.start();
}

// A settings file that another user left in a shared working folder steers nothing of root's: with
// "DeleteTemporaryFiles" and a "tmp" folder of root's named in it, root's run would empty that
// folder. It is passed over with a warning and the user's own settings are used.
TEST_F(Program, AnotherUsersSettingsInTheWorkingFolderAreNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    const QString shared = env.path(u"delt"_s);
    env.write(u"delt/mal.flettemal"_s, "[k.a]\n");
    env.write(u"delt/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString precious = env.write(u"ROOTS-TMP/viktig.txt"_s, "viktig");
    const QByteArray planted = "[STANDARD]\r\nDeleteTemporaryFiles=1\r\n[FOLDERS]\r\ntmp_folder=" +
                               QFile::encodeName(env.path(u"ROOTS-TMP/"_s)) + "\r\n";
    const QString ini = env.write(u"delt/morvikan.ini"_s, planted);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ::chown(QFile::encodeName(ini).constData(), kNobody, kNobody);
    ::chmod(QFile::encodeName(ini).constData(), 0666);
    env.stop();
    const int status = waitFor(spawn({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s,
                                      env.path(u"work/ut.txt"_s), u"-b"_s},
                                     env.appData(), shared));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_EQ(env.read(u"delt/morvikan.ini"_s), planted);
    EXPECT_TRUE(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s).contains("MODIFIED_TIME="));
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    env.start();
}

// A result name that another user made in a shared folder (sticky, writable by everyone) never
// receives root's result, whatever root's umask: it is refused with a message and the run fails,
// and their file keeps its owner, mode and content.
TEST_F(Program, AResultNameAnotherUserMadeInASharedFolderIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString shared = env.path(u"delt"_s);
    const QString result = env.write(u"delt/r.txt"_s, "");
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ::chown(QFile::encodeName(result).constData(), kNobody, kNobody);
    ::chmod(QFile::encodeName(result).constData(), 0666);
    const mode_t mask = ::umask(077);
    const Outcome r =
        run({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, result, u"-b"_s});
    ::umask(mask);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(result).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0666));
    EXPECT_EQ(env.read(u"delt/r.txt"_s), QByteArray());
}

// "--alle": every object into a numbered result, headless and with a display, with the summary
// on standard error in headless batch and an exit status of 0 only when every object merged.
TEST_F(Program, AlleMergesEveryObjectAndSaysHowManyResultsWereWritten) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    QByteArray data = "<?xml version=\"1.0\" ?>\n<r>\n";
    for (int k = 1; k <= 12; ++k)
        data += "<k>\n<a>" + QByteArray::number(k) + "</a>\n</k>\n";
    env.write(u"work/data.xml"_s, data + "</r>\n");
    const QStringList args = {u"-m"_s, u"mal.flettemal"_s, u"-d"_s,     u"data.xml"_s,
                              u"-r"_s, u"brev.txt"_s,      u"--alle"_s, u"-b"_s};
    Outcome r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, u"FLETTET: 12 av 12 resultatfiler skrevet (brev-01.txt til brev-12.txt)\n"_s);
    EXPECT_EQ(env.read(u"work/brev-01.txt"_s), QByteArray("1\r\n"));
    EXPECT_EQ(env.read(u"work/brev-12.txt"_s), QByteArray("12\r\n"));
    EXPECT_FALSE(QFile::exists(env.path(u"work/brev.txt"_s)));

    QFile::remove(env.path(u"work/brev-05.txt"_s));
    r = runWithDisplay(QStringLiteral(SAMFLYT_BINARY), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/brev-05.txt"_s), QByteArray("5\r\n"));

    // Without the switch, the first object only, as always.
    r = run({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"brev.txt"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/brev.txt"_s), QByteArray("1\r\n"));
}

TEST_F(Program, AlleThatCannotMergeEveryObjectExitsWithOne) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/ingen.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n</r>\n");
    env.write(u"work/brutt.xml"_s,
              "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n<k>\n<a>2</a>\n");
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
        const char* summary;
    };
    const std::vector<Case> cases = {
        {"no -r",
         {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"brutt.xml"_s, u"--alle"_s, u"-b"_s},
         "FEIL: Med --alle må resultatfilen oppgis (-r RESULTAT)",
         "FLETTET: 0 resultatfiler skrevet"},
        {"no object",
         {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"ingen.xml"_s, u"-r"_s, u"u.txt"_s, u"--alle"_s,
          u"-b"_s},
         "FEIL: Fant ingen objekter i ingen.xml",
         "FLETTET: 0 resultatfiler skrevet"},
        {"no end tag",
         {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"brutt.xml"_s, u"-r"_s, u"u.txt"_s, u"--alle"_s,
          u"-b"_s},
         "FEIL: Objekt nr. 2 i brutt.xml (k) slutter ikke med </k> før filen er slutt.",
         "FLETTET: 1 av 2 resultatfiler skrevet (u-1.txt til u-1.txt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QString::fromUtf8(c.summary) + u'\n')) << r.err.toStdString();
    }
    EXPECT_EQ(env.read(u"work/u-1.txt"_s), QByteArray("1\r\n"));
    EXPECT_FALSE(QFile::exists(env.path(u"work/u-2.txt"_s)));
}
