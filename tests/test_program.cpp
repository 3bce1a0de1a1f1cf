// The program as a user starts it: the built binary, headless, with real files.
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    int exitCode = -1;
    QString err;
};

class Program : public UnitTest {
protected:
    Outcome run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(u"DISPLAY"_s);
        e.remove(u"WAYLAND_DISPLAY"_s);
        e.insert(u"APPDATA"_s, env.appData());
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(env.work());
        p.start(QStringLiteral(SAMFLYT_BINARY), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString example(const char* name) {
        return QStringLiteral(SAMFLYT_EXAMPLES "/") + QLatin1String(name);
    }
};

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
