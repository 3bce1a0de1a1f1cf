// The Debian package as Debian's own checkers see it: lintian, the manual page as man renders it,
// the software-centre metadata as appstreamcli reads it. And runs that print nothing the user did
// not ask for.
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment plainEnvironment() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // As root from a console, su or sudo: no runtime folder of the user's session.
    e.remove(u"XDG_RUNTIME_DIR"_s);
    e.remove(u"DISPLAY"_s);
    e.remove(u"WAYLAND_DISPLAY"_s);
    e.remove(u"QT_QPA_PLATFORM"_s);
    return e;
}

Result runTool(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = plainEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Samflyt 5.36": the version project() gave the program.
QString programVersion() {
    return runTool(QStringLiteral(SAMFLYT_BINARY), {u"--version"_s}).out.trimmed();
}

// 30.10.2011 as 2011-10-30.
QString isoReleaseDate() {
    const QStringList parts = QStringLiteral(SAMFLYT_RELEASE_DATE).split(u'.');
    return parts.size() == 3 ? parts[2] + u'-' + parts[1] + u'-' + parts[0] : QString();
}

// The package `make package` makes, made afresh into this test's folder and unpacked.
class Package : public UnitTest {
protected:
    void SetUp() override {
        const QString packages = env.path(u"pakker"_s);
        const Result made =
            runTool(u"cpack"_s, {u"-G"_s, u"DEB"_s, u"-B"_s, packages, u"--config"_s,
                                 QStringLiteral(SAMFLYT_BUILD_DIR "/CPackConfig.cmake")});
        ASSERT_EQ(made.exitCode, 0) << made.out.toStdString() << made.err.toStdString();
        const QStringList debs = QDir(packages).entryList({u"samflyt_*.deb"_s}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << made.out.toStdString();
        deb_ = packages + u'/' + debs[0];
        root_ = env.path(u"rot"_s);
        ASSERT_EQ(runTool(u"dpkg-deb"_s, {u"-x"_s, deb_, root_}).exitCode, 0);
    }

    static void requireTool(const char* tool) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    }

    QString deb_;
    QString root_;
};

// The switches a text names: --help's indented first words, or the manual page's tags in its
// section of options.
std::set<QString> switchesOfHelp(const QString& help) {
    std::set<QString> found;
    const QRegularExpression line(u"^  (-{1,2}[a-z]+)"_s, QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : line.globalMatch(help))
        found.insert(m.captured(1));
    return found;
}

std::set<QString> switchesOfManualPage(const QString& page) {
    const QString options =
        page.section(u"\nVALG\n"_s, 1).section(QRegularExpression(u"\n\\S"_s), 0, 0);
    std::set<QString> found;
    const QRegularExpression tag(u"^       (-{1,2}[a-z]+)"_s, QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : tag.globalMatch(options))
        found.insert(m.captured(1));
    return found;
}

QProcessEnvironment manEnvironment() {
    QProcessEnvironment e = plainEnvironment();
    e.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    e.insert(u"MANWIDTH"_s, u"80"_s);
    e.remove(u"MANPAGER"_s);
    e.remove(u"PAGER"_s);
    return e;
}

} // namespace

TEST_F(Package, DebiansCheckerFindsNoErrorAndNoWarning) {
    requireTool("lintian");
    const Result r = runTool(
        u"lintian"_s, {u"--fail-on"_s, u"error,warning"_s, u"--no-tag-display-limit"_s, deb_});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QRegularExpression finding(u"^[EW]: "_s, QRegularExpression::MultilineOption);
    EXPECT_FALSE(finding.match(r.out).hasMatch()) << r.out.toStdString();
}

// What lintian asks of every package, looked at directly so that a checker that grows lax does
// not let it go: stripped binaries, the changelog and copyright, no maintainer script.
TEST_F(Package, ShipsStrippedBinariesAndDebiansDocuments) {
    for (const QString& binary : {u"/usr/bin/samflyt"_s, u"/usr/lib/samflyt/libsamflyt_core.so"_s,
                                  u"/usr/lib/samflyt/samflyt-window.so"_s}) {
        SCOPED_TRACE(binary.toStdString());
        const Result sections = runTool(u"readelf"_s, {u"--section-headers"_s, root_ + binary});
        ASSERT_EQ(sections.exitCode, 0) << sections.err.toStdString();
        EXPECT_FALSE(sections.out.contains(u".debug_"_s));
        EXPECT_FALSE(sections.out.contains(u".symtab"_s));
    }
    const QString doc = root_ + u"/usr/share/doc/samflyt/"_s;
    const Result changelog = runTool(u"gzip"_s, {u"-dc"_s, doc + u"changelog.gz"_s});
    ASSERT_EQ(changelog.exitCode, 0) << changelog.err.toStdString();
    EXPECT_TRUE(
        changelog.out.startsWith(u"samflyt ("_s + programVersion().section(u' ', 1) + u") "_s))
        << changelog.out.toStdString();
    EXPECT_TRUE(readFile(doc + u"copyright"_s)
                    .startsWith("Format: https://www.debian.org/doc/packaging-manuals/"
                                "copyright-format/1.0/\n"));

    const QString control = env.path(u"control"_s);
    ASSERT_EQ(runTool(u"dpkg-deb"_s, {u"--control"_s, deb_, control}).exitCode, 0);
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
        EXPECT_FALSE(QFile::exists(control + u'/' + QLatin1String(script))) << script;
    // Within 80 columns, every line of the description.
    const Result fields = runTool(u"dpkg-deb"_s, {u"--field"_s, deb_, u"Description"_s});
    for (const QString& line : fields.out.split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

// The manual page is the packaged one, every switch --help names is in it and every switch it
// names is in --help, and it carries the program's own version.
TEST_F(Package, TheManualPageAndHelpNameTheSameSwitches) {
    requireTool("man");
    const QString page = root_ + u"/usr/share/man/man1/samflyt.1.gz"_s;
    const Result shown = runTool(u"man"_s, {u"-l"_s, page}, manEnvironment());
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const Result help = runTool(QStringLiteral(SAMFLYT_BINARY), {u"--help"_s});
    ASSERT_EQ(help.exitCode, 0);

    const std::set<QString> ofHelp = switchesOfHelp(help.out);
    const std::set<QString> ofPage = switchesOfManualPage(shown.out);
    EXPECT_GE(ofHelp.size(), 10u) << help.out.toStdString();
    for (const QString& s : ofHelp)
        EXPECT_TRUE(ofPage.count(s)) << s.toStdString() << " is in --help, not in the page";
    for (const QString& s : ofPage)
        EXPECT_TRUE(ofHelp.count(s)) << s.toStdString() << " is in the page, not in --help";

    for (const char* section :
         {"OVERSIKT", "AVSLUTNINGSSTATUS", "INNSTILLINGER", "FILER", "EKSEMPLER"})
        EXPECT_TRUE(shown.out.contains(u'\n' + QLatin1String(section) + u'\n')) << section;
    const QString footer = shown.out.trimmed().section(u'\n', -1);
    EXPECT_TRUE(footer.contains(programVersion())) << footer.toStdString();
    EXPECT_TRUE(footer.contains(isoReleaseDate())) << footer.toStdString();
}

// The two tools told apart: the comparison above sees a switch that only one of them names.
TEST(ManualPageSwitches, AreReadFromBothTexts) {
    EXPECT_EQ(switchesOfHelp(u"Bruk: samflyt -x\n  -m MAL   mal\n  --user N  navn\n -q no\n"_s),
              (std::set<QString>{u"-m"_s, u"--user"_s}));
    const QString page = u"OVERSIKT\n       samflyt -z\n\nVALG\n       -m MAL\n              Mal.\n"
                         u"   Felles\n       -install\n              Lag.\n\nAVSLUTNINGSSTATUS\n"
                         u"       -1\n"_s;
    EXPECT_EQ(switchesOfManualPage(page), (std::set<QString>{u"-m"_s, u"-install"_s}));
}

TEST_F(Package, TheManualPageRendersWithoutWarnings) {
    requireTool("man");
    const Result shown =
        runTool(u"man"_s, {u"--warnings"_s, u"-l"_s, root_ + u"/usr/share/man/man1/samflyt.1.gz"_s},
                manEnvironment());
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.err, QString());
    for (const QString& line : shown.out.split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}

// The metadata a software centre reads: valid, naming the launcher and the file types the
// package really has, the program's own version, and the screenshot kept in the tree at its size.
TEST_F(Package, TheSoftwareCentreAcceptsItsMetadata) {
    requireTool("appstreamcli");
    const QString metainfo = root_ + u"/usr/share/metainfo/no.morvikan.samflyt.metainfo.xml"_s;
    // No network: the addresses it names are not looked up.
    Result r =
        runTool(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, u"--pedantic"_s, metainfo});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    r = runTool(u"appstreamcli"_s, {u"validate-tree"_s, u"--no-net"_s, root_});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    QXmlStreamReader xml(readFile(metainfo));
    QString launcher, releaseVersion, releaseDate, width, height;
    QStringList types;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"launchable"_s) {
            launcher = xml.readElementText();
        } else if (name == u"mediatype"_s) {
            types << xml.readElementText();
        } else if (name == u"release"_s) {
            releaseVersion = xml.attributes().value(u"version"_s).toString();
            releaseDate = xml.attributes().value(u"date"_s).toString();
        } else if (name == u"image"_s) {
            width = xml.attributes().value(u"width"_s).toString();
            height = xml.attributes().value(u"height"_s).toString();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    const QByteArray desktop = readFile(root_ + u"/usr/share/applications/"_s + launcher);
    ASSERT_FALSE(desktop.isEmpty()) << launcher.toStdString() << " is not in the package";
    const QString opens =
        QString::fromUtf8(desktop).section(u"\nMimeType="_s, 1).section(u'\n', 0, 0);
    EXPECT_EQ(types, opens.split(u';', Qt::SkipEmptyParts));
    EXPECT_EQ(u"Samflyt "_s + releaseVersion, programVersion());
    EXPECT_EQ(releaseDate, isoReleaseDate());

    // A PNG's width and height are the first two big-endian numbers of its header chunk.
    const QByteArray png =
        readFile(QStringLiteral(SAMFLYT_SOURCE_DIR "/desktop/screenshots/hovedvindu.png"));
    ASSERT_GE(png.size(), 24);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    auto number = [&](int at) {
        return QString::number(quint32(quint8(png[at])) << 24 | quint32(quint8(png[at + 1])) << 16 |
                               quint32(quint8(png[at + 2])) << 8 | quint32(quint8(png[at + 3])));
    };
    EXPECT_EQ(width, number(16));
    EXPECT_EQ(height, number(20));
}

// The templates the package's texts are made from hold no version of their own: each takes it
// from project() when it is configured, so a new version can never leave one behind.
TEST(PackageSources, NameNoVersionOfTheirOwn) {
    const QString version = programVersion().section(u' ', 1);
    ASSERT_FALSE(version.isEmpty());
    for (const char* file :
         {"doc/samflyt.1.in", "doc/changelog.in", "desktop/no.morvikan.samflyt.metainfo.xml.in"}) {
        SCOPED_TRACE(file);
        const QByteArray text =
            readFile(QStringLiteral(SAMFLYT_SOURCE_DIR "/") + QLatin1String(file));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains("@PROJECT_VERSION@"));
        EXPECT_FALSE(text.contains(version.toUtf8()));
        EXPECT_FALSE(text.contains(QStringLiteral(SAMFLYT_RELEASE_DATE).toUtf8()));
    }
}

// As root from a console there is no XDG_RUNTIME_DIR. A run that went well, and listing the tests
// as the build does, prints nothing on standard error all the same.
class Quiet : public UnitTest {
protected:
    void TearDown() override {
        if (server_ && server_->state() != QProcess::NotRunning) {
            server_->terminate();
            if (!server_->waitForFinished(3000))
                server_->kill();
            server_->waitForFinished();
        }
    }

    // An X server of its own, on a display number of the server's choosing.
    QString startServer() {
        server_ = std::make_unique<QProcess>();
        server_->setStandardErrorFile(QProcess::nullDevice());
        server_->start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x800x24"_s,
                                   u"-nolisten"_s, u"tcp"_s});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && !server_->canReadLine())
            server_->waitForReadyRead(100);
        const QByteArray number = server_->readLine().trimmed();
        return number.isEmpty() ? QString() : u':' + QString::fromLatin1(number);
    }

    std::unique_ptr<QProcess> server_;
};

TEST_F(Quiet, AMergeWithItsWindowPrintsNothing) {
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    const QString display = startServer();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    QProcessEnvironment e = plainEnvironment();
    e.insert(u"DISPLAY"_s, display);
    e.insert(u"APPDATA"_s, env.appData());
    e.insert(u"HOME"_s, env.path(u"home"_s));
    // Under the sanitizers: what D-Bus keeps for itself when there is no session bus to talk to
    // is none of the program's leaks, and the list of what was left out is no message either.
    e.insert(u"LSAN_OPTIONS"_s, u"print_suppressions=0:suppressions="_s +
                                    env.write(u"lsan-suppressions.txt"_s, "leak:libdbus-1.so\n"));
    QProcess p;
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(env.work());
    p.start(QStringLiteral(SAMFLYT_BINARY),
            {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"-b"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("1\r\n"));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QString());
}

TEST(QuietListing, TheTestsListThemselvesWithoutANote) {
    for (const char* program : {SAMFLYT_TEST_UI, SAMFLYT_TEST_PRINT}) {
        SCOPED_TRACE(program);
        const Result r = runTool(QString::fromUtf8(program), {u"--gtest_list_tests"_s});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.out.isEmpty());
        EXPECT_EQ(r.err, QString());
    }
}
