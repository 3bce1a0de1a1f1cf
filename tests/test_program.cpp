// The program as a user starts it: the built binary, headless, with real files.
#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The -1 can't be mistaken for an exit status, which lies between 0 and 255 here. It covers a
// crash, a timeout and a process that was never started.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Starts the program as a separate process. It meets the test's folders through its working
// directory and APPDATA, so a test prepares files with env, runs, and then reads the exit status,
// standard error and the files left behind.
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

    // The common path of run() and runWithDisplay(). It starts from the environment of the test
    // process and changes just the variables that decide between headless and window mode and
    // where the settings live.
    Outcome runProgram(const QString& program, const QStringList& args, int seconds,
                       bool display = false) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Both variables go first, so that a headless run stays headless even when the tests are
        // started from a desktop session.
        e.remove(u"DISPLAY"_s);
        e.remove(u"WAYLAND_DISPLAY"_s);
        if (display) {
            // DISPLAY makes the program believe that there is a screen; the offscreen platform
            // keeps Qt from connecting to it, so no server has to listen on :99.
            e.insert(u"DISPLAY"_s, u":99"_s);
            e.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        }
        // Settings and log are then sought in the test's own folder and not in that of the user
        // who runs the tests.
        e.insert(u"APPDATA"_s, env.appData());
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(env.work());
        p.start(program, args);
        // The wait is given in milliseconds, so 60 seconds become 60000. It also returns false
        // when the program could not be started, and that run ends as -1 too.
        const bool ended = p.waitForFinished(seconds * 1000);
        EXPECT_TRUE(ended) << "hung";
        if (!ended) {
            // kill() only sends the signal; the second wait lets the process end before its output
            // is collected and the QProcess is destroyed.
            p.kill();
            p.waitForFinished();
        }
        // exitCode() has a meaning only after a normal exit, so a crash is turned into -1 like a
        // timeout.
        return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The program started with arguments given as bytes, as a shell passes a name that is no
    // valid UTF-8; QProcess would have to turn them into text first.
    Outcome runBytes(const QList<QByteArray>& args) {
        const QByteArray program = SAMFLYT_BINARY;
        // The vector holds bare pointers into program and args, so both have to stay alive until
        // execve() has copied them. execve() also needs the closing null pointer to find the end
        // of the list.
        std::vector<char*> argv{const_cast<char*>(program.constData())};
        for (const QByteArray& a : args)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        const QByteArray appData = "APPDATA=" + QFile::encodeName(env.appData());
        const QByteArray home = "HOME=" + QFile::encodeName(env.path(u"home"_s));
        // This is the whole environment of the child, not an addition to the inherited one. With
        // no DISPLAY in it, the run is headless.
        char* envp[] = {const_cast<char*>(appData.constData()), const_cast<char*>(home.constData()),
                        nullptr};
        int err[2];
        if (::pipe(err) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(err[1], 2);
            ::close(err[0]);
            // A child that can't change folder or start the program ends with 127, the status a
            // shell uses for the same case. _exit() leaves out the exit handlers and stream
            // buffers copied from the test process.
            if (::chdir(QFile::encodeName(env.work()).constData()) == 0)
                ::execve(argv[0], argv.data(), envp);
            ::_exit(127);
        }
        ::close(err[1]);
        // read() reports the end only when the last write end is closed. The parent has just
        // closed its own, so the loop ends when the child does. Reading before waitpid() keeps a
        // child with much output from blocking on a full pipe.
        QByteArray text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(err[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The status word packs exit code and signal together; a child ended by a signal has no
        // exit code and becomes -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(text)};
    }
    QString example(const char* name) {
        return QStringLiteral(SAMFLYT_EXAMPLES "/") + QLatin1String(name);
    }
};

// The kind of a file system entry (S_IFIFO, S_IFLNK, ...), without following a link.
mode_t kindOf(const QString& path) {
    // A missing entry gives 0, which equals none of the S_IF kinds, so a comparison with S_IFIFO
    // or S_IFLNK simply fails.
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
    // The result is written in a single-byte code page: ø is the one byte F8, where UTF-8 would
    // have C3 B8.
    EXPECT_TRUE(result.contains("Til:  Bj\xF8rg \xC6r\xF8 H\xE5konsen\r\n"));
    EXPECT_TRUE(result.contains("kr 747,00\r\n"));
    // A field that can't be filled stays in the result with its brackets, so the absence of any
    // "[" shows that the invoice was filled completely.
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
    // Each row breaks one thing and leaves the rest valid, so the message can be tied to its
    // cause. A trailing -m has no value and is treated as a missing template. /dev/full can be
    // opened but refuses the data, which is why that row expects the message about closing: the
    // short text is still buffered until then.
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
        // The message has to be contained, not equal, so other lines on standard error don't
        // disturb the check.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // The three rows that name "ut" as the result fail on their input, so none of them may have
    // created it. One check after the loop covers them together.
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut"_s)));
}

TEST_F(Program, WithoutADisplayOnlyBatchModeRuns) {
    env.write(u"work/mal.flettemal"_s, "x\n");
    // There is no -b, so the program needs its window, and there is no display to put it on. The
    // template exists, so it can't be the reason for the refusal.
    const Outcome r = run({u"-m"_s, u"mal.flettemal"_s});
    // Status 2 tells a window that can't be shown from a failed merge (1) and from unreadable
    // settings (3).
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(u"-b"_s));
}

TEST_F(Program, FileNamesArePassedAsData) {
    // Blanks, quotes, ";" and "$(...)" in names are plain characters of the name.
    const QString odd = u"a b;'\"$(touch pwned).flettemal"_s;
    env.write(u"work/"_s + odd, "[k.a]\n");
    // The name begins with a dash, yet it stands after -d and must be taken as its value, not as a
    // switch.
    env.write(u"work/-data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const Outcome r =
        run({u"-m"_s, odd, u"-d"_s, u"-data.xml"_s, u"-r"_s, u"ut $(x).txt"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut $(x).txt"_s), QByteArray("1\r\n"));
    // This file would appear in the working folder if the template's name ever passed through a
    // shell.
    EXPECT_FALSE(QFile::exists(env.path(u"work/pwned"_s)));
}

TEST_F(Program, ABatchRunWithLoggingLeavesItsLinesAfterTheEarlierRuns) {
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s,
              "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n");
    // Template and data file are both missing, so one run reports two errors and not just the
    // first. The closing line of the log must count the same two.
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
    // The search goes on from the end of the last match, so the parts must come in this order. The
    // second round can only match text after the first run's closing line, which fails if a run
    // overwrites the log or writes ahead of it.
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
    // The test process uses this same settings file, so it is stopped while a folder takes the
    // file's place and started again when the folder is gone.
    env.stop();
    QFile::remove(settings);
    env.mkdir(u"appdata/Morvikan/etc/morvikan.ini"_s); // a folder where the file should be
    const Outcome r = run({u"-m"_s, u"a"_s, u"-d"_s, u"b"_s, u"-r"_s, u"c"_s, u"-b"_s});
    // The program may not clear the obstacle away by itself; the folder must still be there after
    // the refused start.
    EXPECT_TRUE(QFileInfo(settings).isDir());
    QDir().rmdir(settings);
    env.start();
    // Unreadable settings end the start with 3 before any merge, so no result file may exist
    // either.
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
    // Opening a FIFO for reading blocks until somebody opens it for writing, and here nobody does.
    // A failed ASSERT inside this helper leaves the helper only, not the test.
    const auto fifo = [](const QString& path) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    };
    // /dev/zero never reaches an end, so a plain "read all" through this link would grow until the
    // memory is used up.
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
    // The settings rows expect 3 because the program can't go on without knowing its settings; the
    // log rows expect 0 because a merge is still possible without a log. The first row puts its
    // FIFO into the working folder, where a morvikan.ini is used in place of the shared one.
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
        // Written anew for each row, since an earlier row may have removed it. Logging is switched
        // on so that the log rows really reach for the log. For the rows aimed at this same path,
        // make() then replaces the file.
        env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, ini + "[STANDARD]\r\nLogToFile=1\r\n");
        c.make(c.path);
        // A result of the row before would otherwise pass for one of this run.
        QFile::remove(env.path(u"work/ut.txt"_s));
        // Ten seconds instead of the usual sixty, so that a start that blocks is noticed soon.
        const Outcome r = run(merge, 10);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // kindOf() does not follow links, so the link itself is seen and not the device behind it.
        // A regular file here would mean that the program had replaced the entry.
        EXPECT_TRUE(kindOf(c.path) == S_IFIFO || kindOf(c.path) == S_IFLNK) << "left as it was";
        if (c.exitCode == 3) {
            EXPECT_TRUE(r.err.contains(u"Kan ikke lese innstillingsfilen "_s + c.path))
                << r.err.toStdString();
        } else {
            EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
        }
        // The next row writes the settings file again; with a FIFO still in that place, the write
        // would block the test itself.
        QFile::remove(c.path);
    }
    env.start();
}

// A file name that is no valid UTF-8 (an old share's Latin-1) still names its file.
TEST_F(Program, FileNamesThatAreNoUtf8AreMergedAsTheyAre) {
    // The names are kept as bytes throughout. A lone E6 is not valid UTF-8, so a detour through
    // QString could change the name.
    const QByteArray work = QFile::encodeName(env.work());
    const QByteArray mal = "mal\xe6\xf8\xe5.flettemal";
    const QByteArray data = "data\xe6.xml";
    const QByteArray result = "ut\xe5.txt";
    for (const auto& [name, content] :
         {std::pair{mal, QByteArray("[k.a]\n")},
          std::pair{data, QByteArray("<?xml version=\"1.0\" ?>\n"
                                     "<r>\n<k>\n<a>1</a>\n</k>\n")}}) {
        // C streams take the path as it is, which QFile, working with text, would not.
        FILE* file = std::fopen((work + '/' + name).constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.constData(), 1, size_t(content.size()), file);
        std::fclose(file);
    }
    const Outcome r = runBytes({"-m", mal, "-d", data, "-r", result, "-b"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    FILE* out = std::fopen((work + '/' + result).constData(), "rb");
    ASSERT_NE(out, nullptr) << "the result keeps the name it was given";
    // The expected text has three bytes. The buffer is larger so that surplus output shows up as a
    // difference and isn't cut off.
    char bytes[16] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, out);
    std::fclose(out);
    EXPECT_EQ(QByteArray(bytes, qsizetype(n)), QByteArray("1\r\n"));
    // Removed by their bytes as well, so that the clean-up does not depend on turning the names
    // into text.
    for (const QByteArray& name : {mal, data, result})
        ::unlink((work + '/' + name).constData());
}

TEST_F(Program, AResultOverItsOwnTemplateIsRefused) {
    const QByteArray mal = "[k.a]\n";
    env.write(u"work/t.flettemal"_s, mal);
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    // "./t.flettemal" and "t.flettemal" are different strings for the same file, so comparing the
    // names as text would not notice the clash.
    const Outcome r = run(
        {u"-m"_s, u"t.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"./t.flettemal"_s, u"-b"_s});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"Feil under oppretting av ny fil: ./t.flettemal  (32)"_s))
        << r.err.toStdString();
    // The template must be intact byte for byte, which means the refusal has to come before the
    // file is opened for writing and emptied.
    EXPECT_EQ(env.read(u"work/t.flettemal"_s), mal);
}

// A batch run without a display needs Qt Core only: the program does not even name the widget
// or graphics libraries, so they are never loaded.
TEST_F(Program, TheProgramNeedsNoWidgetLibrary) {
    QProcess ldd;
    // ldd also lists the libraries that other libraries pull in, so an indirect dependency on
    // widgets or graphics is found too.
    ldd.start(u"ldd"_s, {QStringLiteral(SAMFLYT_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString needed = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(needed.contains(u"libQt6Core"_s)) << needed.toStdString();
    EXPECT_FALSE(needed.contains(u"libQt6Widgets"_s)) << needed.toStdString();
    EXPECT_FALSE(needed.contains(u"libQt6Gui"_s)) << needed.toStdString();
}

namespace {

// The names are relative and resolve against the working folder, so a test using these arguments
// writes mal.flettemal and data.xml there first and finds its result in work/ut.txt.
const QStringList kMerge = {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s,
                            u"-r"_s, u"ut.txt"_s,        u"-b"_s};

} // namespace

// With a display the window module is loaded and the batch merge runs in the main form; the
// installed tree finds its module as the build tree does.
TEST_F(Program, WithADisplayTheWindowModuleRunsTheBatch) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    // First the build tree. Its result is checked at once, because the same file name is used
    // again for the installed program.
    Outcome r = runWithDisplay(QStringLiteral(SAMFLYT_BINARY), kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));

    const QString prefix = env.path(u"installert"_s);
    QProcess install;
    // Installs into a folder of the test through --prefix, so nothing is written to the system.
    // The build folder must hold a finished build.
    install.start(u"cmake"_s,
                  {u"--install"_s, QStringLiteral(SAMFLYT_BUILD_DIR), u"--prefix"_s, prefix});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().constData();
    // With the first result gone, the file read below can only come from the installed program.
    QFile::remove(env.path(u"work/ut.txt"_s));
    r = runWithDisplay(prefix + u"/bin/samflyt"_s, kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
}

// A module that is missing, broken or from another build of the program: a clear message and the
// exit status 2, never a crash. Without a display the module is not needed at all.
TEST_F(Program, AWindowModuleThatDoesNotFitIsRefused) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    // The program is copied without its module into a folder of its own, so what stands beside the
    // copy decides which module it finds.
    const QString program = env.path(u"kopi/samflyt"_s);
    env.mkdir(u"kopi"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(SAMFLYT_BINARY), program));
    const QString module = env.path(u"kopi/samflyt-window.so"_s);
    struct Case {
        const char* what;
        // Puts the module of this row in place, or nothing for "missing". It runs after the
        // previous module has been removed.
        std::function<void()> place;
        QString message;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}, u"samflyt: finner ikke vindusmodulen"_s},
        {"not a library", [&] { env.write(u"kopi/samflyt-window.so"_s, "ikke et bibliotek"); },
         u"samflyt: kan ikke laste vindusmodulen: "_s},
        {"from another build",
         [&] { QFile::copy(QStringLiteral(SAMFLYT_OTHER_WINDOW_MODULE), module); },
         u"hører til en annen utgave av programmet"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::copy() does not overwrite, so without this the last row would keep the text file
        // of the row before and test the wrong thing.
        QFile::remove(module);
        c.place();
        const Outcome r = runWithDisplay(program, kMerge);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // env.read() gives this text for a file that does not exist: a refused module must not
        // leave a result.
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("<missing>"));
    }
    // The foreign module of the last row is still beside the program. The headless run succeeds
    // all the same, which shows that it does not load the module.
    const Outcome headless = runProgram(program, kMerge, 60);
    EXPECT_EQ(headless.exitCode, 0) << headless.err.toStdString();
}

// A pipeline sees the audit on standard error whatever the log switch says, and the exit status
// stays that of the merge.
TEST_F(Program, ABatchRunTellsItsCallerWhichTokensWereNotFilled) {
    env.stop();
    // LogToFile is not set here, so the hints asked for below must reach standard error without
    // the log being switched on.
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogUnresolvedTokens=1\r\n");
    env.start();
    env.write(u"work/mal.flettemal"_s, "[k.a] [k.mangler]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n<b>2</b>\n</k>\n");
    const Outcome r = run(kMerge);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole text is compared: unfilled fields come first, unused variables after them. k.a
    // appears in neither list because the data has it and the template uses it.
    EXPECT_EQ(r.err, u"HINT: Ufylt felt [k.mangler] i linje 1\nHINT: Ubrukt variabel [k.b]\n"_s);
    // An unfilled field stays as it was written, and it does not turn the exit status into a
    // failure.
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1 [k.mangler]\r\n"));
}

// Hints by the ten thousand reach standard error in blocks, not a write and a flush each: the
// text is the same, line for line, across the edges of the blocks. A letter of the code page
// arrives in UTF-8; a NUL ends its line there, as it always did.
TEST_F(Program, ManyHintsReachStandardErrorWhole) {
    env.stop();
    env.write(u"appdata/Morvikan/etc/morvikan.ini"_s, "[STANDARD]\r\nLogUnresolvedTokens=1\r\n");
    env.start();
    QByteArray mal;
    QString expected;
    for (int n = 1; n <= 40000; ++n) {
        // The template holds æ as the single byte E6, while the expected text holds the letter
        // itself and is compared after decoding UTF-8. Each name carries its line number, so a
        // lost, doubled or swapped line shows.
        mal += "[k.m" + QByteArray::number(n) + "\xE6]\n";
        expected += u"HINT: Ufylt felt [k.m"_s + QString::number(n) + u"æ] i linje "_s +
                    QString::number(n) + u'\n';
    }
    // The length is given because the text contains a NUL, at which a plain C string would end:
    // four characters, the NUL, then "y", "]" and the line feed make 8.
    mal += QByteArray("[k.x\0y]\n", 8);
    expected += u"HINT: Ufylt felt [k.x\n"_s;
    // No line of the template uses k.a, so it is reported once, after all the unfilled fields.
    expected += u"HINT: Ubrukt variabel [k.a]\n"_s;
    env.write(u"work/mal.flettemal"_s, mal);
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const Outcome r = run(kMerge);
    EXPECT_EQ(r.exitCode, 0);
    // A line with a five-digit number takes 44 bytes, and the 40000 lines come to about 1.7
    // million. The bound of 1048576 keeps the test from shrinking to an output too small to cross
    // the edges of the blocks.
    ASSERT_GT(r.err.toUtf8().size(), 1 << 20);
    EXPECT_EQ(r.err, expected);
}

// Whatever the umask lets through, nothing the program makes (settings, log, folders, result) is
// writable by everyone.
TEST_F(Program, NothingTheProgramWritesIsWritableByEveryone) {
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    // This folder does not exist yet, so the program has to create the whole tree below it, and
    // the modes found are its own choice.
    const QString appData = env.path(u"ny-bruker"_s);
    // Forked by hand because the umask belongs to the process: it is cleared in the child and
    // stays as it was in the test. With a umask of 0 the system takes no permission away, so the
    // modes are those the program asked for.
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(0);
        ::setenv("APPDATA", QFile::encodeName(appData).constData(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // The cast gives the closing argument a pointer type, which a variable argument list needs
        // to find its end.
        if (::chdir(QFile::encodeName(env.work()).constData()) == 0)
            ::execl(SAMFLYT_BINARY, SAMFLYT_BINARY, "-m", "mal.flettemal", "-d", "data.xml", "-r",
                    "ut.txt", "-b", "--debug", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The run must have succeeded; after a failed one, the walk below would judge an incomplete
    // tree.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QStringList everyone;
    // Hidden entries and subfolders are included, so a file starting with a dot is checked like
    // any other.
    QDirIterator it(appData, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList made = {env.path(u"work/ut.txt"_s)};
    while (it.hasNext())
        made.append(it.next());
    for (const QString& path : made) {
        // lstat() judges the entry itself, not what a link points to.
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        if (st.st_mode & S_IWOTH)
            everyone.append(path);
    }
    // Without a lower bound, an empty walk would pass: no files, hence none writable by everyone.
    EXPECT_GT(made.size(), 20) << "the folder tree, the settings file and the result";
    // Compared as a list, so a failure names all the offending paths at once.
    EXPECT_EQ(everyone, QStringList());
}

// --version and --help answer on standard output and touch nothing: no settings file, no log, no
// folder, no window (a display is there, and nothing loads the window module).
TEST_F(Program, HelpAndVersionTouchNothing) {
    const QString fresh = env.path(u"tom"_s);
    // The same empty folder serves as APPDATA and as working directory, so one listing shows a
    // trace left in either place.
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
                                     "-install", "-ip", "--user", "Avslutningsstatus"})
                EXPECT_TRUE(out.contains(QLatin1String(word))) << word;
            // The help names the places where settings and log would be for this APPDATA, and it
            // must do so without creating them.
            EXPECT_TRUE(out.contains(fresh + u"/Morvikan/etc/morvikan.ini"_s));
            EXPECT_TRUE(out.contains(fresh + u"/Morvikan/log/samflyt.log"_s));
        }
        // Checked after each of the two switches, so that a leftover is blamed on the one that
        // made it.
        EXPECT_EQ(QDir(fresh).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

namespace {

// The value of a key in a desktop entry, or empty.
QString desktopKey(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The "=" belongs to the comparison, so "Name" does not match a translated "Name[nb]=".
        // The first match wins, whatever group it stands in. For "Exec" the value starts at index
        // 5, after the four letters and the sign.
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

// Runs a system tool and returns its exit code, or -1 if it can't be started, crashes or takes
// longer than five minutes. In the first and last of these cases, output keeps its old content.
int runTool(const QString& program, const QStringList& arguments, QString* output = nullptr,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    // Errors and normal output land in one text, so a failed tool's own explanation can be shown
    // with the failed check.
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
    // Exactly one package must match, since debs[0] is unpacked below and a second would leave
    // open which one is tested.
    ASSERT_EQ(debs.size(), 1) << said.toStdString();
    const QString root = env.path(u"rot"_s);
    // -x only unpacks the files: it needs no root rights and runs no installation scripts. That is
    // why the type and launcher databases are built by hand further down.
    ASSERT_EQ(runTool(u"dpkg-deb"_s, {u"-x"_s, packages + u'/' + debs[0], root}), 0);
    const QString share = root + u"/usr/share"_s;

    const QString launcher = share + u"/applications/no.morvikan.samflyt.desktop"_s;
    EXPECT_EQ(runTool(u"desktop-file-validate"_s, {launcher}, &said), 0) << said.toStdString();
    EXPECT_EQ(desktopKey(launcher, u"Name"_s), u"Morvikan Samflyt"_s);
    EXPECT_EQ(desktopKey(launcher, u"Categories"_s), u"Office;"_s);
    // The desktop replaces %f with the path of the one file that was opened, so a template clicked
    // there arrives as the value of -m.
    EXPECT_EQ(desktopKey(launcher, u"Exec"_s), u"samflyt -m %f"_s);
    EXPECT_TRUE(QFileInfo(root + u"/usr/bin/samflyt"_s).isExecutable());
    const QString icon = desktopKey(launcher, u"Icon"_s);
    // The launcher gives an icon name without folder or ending. The desktop looks it up in the
    // theme, so any size folder and either format will do.
    QDirIterator icons(share + u"/icons/hicolor"_s, {icon + u".svg"_s, icon + u".png"_s},
                       QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(icons.hasNext()) << "the icon " << icon.toStdString() << " in the hicolor theme";

    // The type the launcher opens, as the desktop's own database compiles it.
    ASSERT_EQ(runTool(u"update-mime-database"_s, {share + u"/mime"_s}), 0);
    QFile globs(share + u"/mime/globs2"_s);
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    // A line in globs2 is weight:type:pattern. The leading colon in the checks below ties the
    // match to the whole type name and leaves the weight open.
    const QByteArray patterns = globs.readAll();
    EXPECT_TRUE(patterns.contains(":text/x-morvikan-flettemal:*.flettemal"));
    EXPECT_TRUE(patterns.contains(":text/x-morvikan-fletteresultat:*.fletteresultat"));
    QFile subclasses(share + u"/mime/subclasses"_s);
    ASSERT_TRUE(subclasses.open(QIODevice::ReadOnly));
    // The line says that the first type is a kind of the second, which lets programs for plain
    // text open a template as well.
    EXPECT_TRUE(subclasses.readAll().contains("text/x-morvikan-flettemal text/plain"));
    EXPECT_EQ(desktopKey(launcher, u"MimeType"_s), u"text/x-morvikan-flettemal;"_s);
    ASSERT_EQ(runTool(u"update-desktop-database"_s, {share + u"/applications"_s}), 0);
    // System data, user data and user configuration all point to the unpacked tree or the test's
    // home folder, so associations on this machine can't decide the answer.
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert(u"XDG_DATA_DIRS"_s, share);
    desktop.insert(u"XDG_DATA_HOME"_s, env.path(u"home/.local/share"_s));
    desktop.insert(u"XDG_CONFIG_HOME"_s, env.path(u"home/.config"_s));
    runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"text/x-morvikan-flettemal"_s}, &said,
            desktop);
    // The tool's exit code is not looked at; its answer is judged here. It ends with a line feed,
    // hence the comparison of the start only.
    EXPECT_TRUE(said.startsWith(u"no.morvikan.samflyt.desktop"_s)) << said.toStdString();

    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    const QString program = root + u"/usr/bin/samflyt"_s;
    // One installed program, both ways: alone in batch, and with a display, where it must find its
    // window module within the unpacked tree.
    for (const bool display : {false, true}) {
        SCOPED_TRACE(display ? "with a display" : "without");
        QFile::remove(env.path(u"work/ut.txt"_s));
        const Outcome r =
            display ? runWithDisplay(program, kMerge) : runProgram(program, kMerge, 60);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    }
}
