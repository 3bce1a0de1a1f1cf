// The windowed program as a user's desktop runs it: an X server with a window manager that draws
// frames (Xvfb and openbox), the built program started and closed again and again. A bare X
// server draws no frames and would hide every fault of a window's placement.
#include "support/testenv.h"

#include "settings/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

void PrintTo(const QPoint& point, std::ostream* os) {
    *os << '(' << point.x() << ", " << point.y() << ')';
}
void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}

namespace {

const QSize kScreen(1280, 800);

// openbox with a configuration of its own: nothing of the user's, Alt+F4 asks a window to close.
QByteArray openboxConfig(const QByteArray& applications = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
           "<keyboard><keybind key=\"A-F4\"><action name=\"Close\"/></keybind></keyboard>\n"
           "<applications>" +
           applications + "</applications>\n</openbox_config>\n";
}

struct Frame {
    QRect frame;
    QRect inner;
};

class Desktop : public UnitTest {
protected:
    void SetUp() override {
        suppressions_ = env.write(u"lsan-suppressions.txt"_s, "leak:libdbus-1.so\n");
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        }
        startServer();
        ASSERT_FALSE(display_.isEmpty()) << "Xvfb did not start";
        startWindowManager(openboxConfig());
    }

    void TearDown() override {
        for (auto* process : {windowManager_.get(), server_.get()})
            stop(process);
    }

    static void stop(QProcess* process) {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished();
        }
    }

    // A display number of the server's own choosing, so that tests running side by side never
    // meet on one.
    void startServer() {
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::SeparateChannels);
        server_->setStandardErrorFile(QProcess::nullDevice());
        server_->start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                                   QString::number(kScreen.width()) + u'x' +
                                       QString::number(kScreen.height()) + u"x24"_s,
                                   u"-nolisten"_s, u"tcp"_s});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && !server_->canReadLine())
            server_->waitForReadyRead(100);
        const QByteArray number = server_->readLine().trimmed();
        if (!number.isEmpty())
            display_ = u':' + QString::fromLatin1(number);
    }

    // The window a running window manager names on the root window, empty when none does.
    QString windowManagerCheck() const {
        const QString root = tool(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
        const QString window = root.section(u"window id # "_s, 1).trimmed();
        if (window.isEmpty())
            return {};
        const QString name = tool(u"xprop"_s, {u"-id"_s, window, u"_NET_WM_NAME"_s});
        return name.contains(u"Openbox"_s) ? window : QString();
    }

    // Replaces the running window manager, if any, and waits until the new one manages the
    // screen. The old one has ended first, and with it the window its check names. On a loaded
    // machine openbox now and then gives up while the server is still busy: such a start is
    // tried again, and what it said is kept for the failure message.
    void startWindowManager(const QByteArray& config) {
        stop(windowManager_.get());
        const QString file = env.write(u"openbox.xml"_s, config);
        QString said;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            windowManager_ = std::make_unique<QProcess>();
            windowManager_->setProcessEnvironment(programEnvironment());
            windowManager_->setStandardOutputFile(QProcess::nullDevice());
            windowManager_->start(u"openbox"_s, {u"--config-file"_s, file});
            const bool up = waitFor(
                [&] {
                    return !windowManagerCheck().isEmpty() ||
                           windowManager_->state() == QProcess::NotRunning;
                },
                20000);
            if (up && windowManager_->state() != QProcess::NotRunning)
                return;
            stop(windowManager_.get());
            said += u"attempt "_s + QString::number(attempt) + u": "_s +
                    QString::fromLocal8Bit(windowManager_->readAllStandardError()) + u'\n';
        }
        FAIL() << "openbox did not start\n" << said.toStdString();
    }

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            e.remove(QLatin1String(name));
        e.insert(u"DISPLAY"_s, display_);
        e.insert(u"APPDATA"_s, env.appData());
        e.insert(u"HOME"_s, env.path(u"home"_s));
        e.insert(u"USERNAME"_s, u"kari"_s);
        // Under the sanitizers: what D-Bus keeps for itself when there is no session bus to
        // talk to is none of the program's leaks.
        e.insert(u"LSAN_OPTIONS"_s, u"suppressions="_s + suppressions_);
        if (!programsFirst_.isEmpty())
            e.insert(u"PATH"_s, programsFirst_ + u':' + e.value(u"PATH"_s));
        return e;
    }

    QString tool(const QString& program, const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(programEnvironment());
        p.start(program, args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static bool waitFor(const std::function<bool()>& ready, int milliseconds = 8000) {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QThread::msleep(25);
        }
        return true;
    }

    static int number(const QString& text, const QString& label) {
        const QRegularExpression line(QRegularExpression::escape(label) + u"\\s*(-?\\d+)"_s);
        return line.match(text).captured(1).toInt();
    }

    // The program's window as the X server has it: its inner area and, from the window
    // manager's _NET_FRAME_EXTENTS, its outer frame. None until the window is mapped in its frame.
    std::optional<Frame> frameOf(const QString& window) const {
        const QString info = tool(u"xwininfo"_s, {u"-id"_s, window});
        const QString extents = tool(u"xprop"_s, {u"-id"_s, window, u"_NET_FRAME_EXTENTS"_s});
        const QRegularExpressionMatch m =
            QRegularExpression(u"= (\\d+), (\\d+), (\\d+), (\\d+)"_s).match(extents);
        if (!info.contains(u"IsViewable"_s) || !m.hasMatch())
            return std::nullopt;
        const QRect inner(number(info, u"Absolute upper-left X:"_s),
                          number(info, u"Absolute upper-left Y:"_s), number(info, u"Width:"_s),
                          number(info, u"Height:"_s));
        const int left = m.captured(1).toInt(), right = m.captured(2).toInt();
        const int top = m.captured(3).toInt(), bottom = m.captured(4).toInt();
        return Frame{inner.adjusted(-left, -top, right, bottom), inner};
    }

    // Starts the program without -b and waits until its main window stands still in its frame.
    // Returns the window, empty when none appeared.
    QString start(QProcess& program, const QStringList& arguments = {}) {
        program.setProcessEnvironment(programEnvironment());
        program.setWorkingDirectory(env.work());
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(QStringLiteral(SAMFLYT_BINARY), arguments);
        EXPECT_TRUE(program.waitForStarted());
        const QString pid = QString::number(program.processId());
        QString window;
        std::optional<Frame> seen;
        // Still for a while, not just between two looks: on a busy machine the program's one
        // correction of its place may come some time after the window is first mapped.
        QElapsedTimer still;
        const bool settled = waitFor([&] {
            if (window.isEmpty()) {
                window = tool(u"xdotool"_s,
                              {u"search"_s, u"--pid"_s, pid, u"--name"_s, u"^Morvikan Samflyt "_s})
                             .section(u'\n', 0, 0);
                return false;
            }
            const std::optional<Frame> now = frameOf(window);
            if (!now || !seen || now->frame != seen->frame)
                still.start();
            seen = now;
            return now && still.elapsed() >= 1000;
        });
        EXPECT_TRUE(settled) << "no main window appeared";
        return settled ? window : QString();
    }

    // Closes the window through the window manager, as a user would, and waits for the program
    // to end.
    void close(QProcess& program, const QString& window) {
        if (!window.isEmpty())
            tool(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, window, u"key"_s,
                                u"--clearmodifiers"_s, u"alt+F4"_s});
        if (!program.waitForFinished(10000)) {
            ADD_FAILURE() << "the program did not end when its window was closed: "
                          << program.readAllStandardError().toStdString();
            program.kill();
            program.waitForFinished();
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    // One start and one normal close; the frame the main window had on the screen.
    Frame startAndClose() {
        QProcess program;
        const QString window = start(program);
        const Frame shown = window.isEmpty() ? Frame{} : frameOf(window).value_or(Frame{});
        close(program, window);
        return shown;
    }

    QString personalFile() const { return env.path(u"appdata/Morvikan/etc/KARI.INI"_s); }

    QString stored(const QString& key) const {
        IniFile ini;
        ini.load(personalFile());
        return ini.value(u"VINDU-Fletteform"_s, key);
    }
    QPoint storedPosition() const { return {stored(u"Left"_s).toInt(), stored(u"Top"_s).toInt()}; }
    void storePosition(const QString& left, const QString& top) {
        env.write(u"appdata/Morvikan/etc/KARI.INI"_s,
                  "[VINDU-Fletteform]\r\nMaximized=0\r\nLeft=" + left.toLatin1() +
                      "\r\nTop=" + top.toLatin1() + "\r\nHeight=0\r\nWidth=0\r\nDiverse=\r\n");
    }

    // A window of the program other than its main one whose name matches, once it is on the
    // screen; empty when none came.
    QString windowOf(const QProcess& program, const QString& name, int milliseconds = 10000) {
        QString found;
        waitFor(
            [&] {
                const QStringList windows =
                    tool(u"xdotool"_s, {u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s,
                                        QString::number(program.processId()), u"--name"_s, name})
                        .split(u'\n', Qt::SkipEmptyParts);
                for (const QString& window : windows) {
                    if (frameOf(window))
                        found = window;
                }
                return !found.isEmpty();
            },
            milliseconds);
        return found;
    }

    QString nameOf(const QString& window) const {
        return tool(u"xdotool"_s, {u"getwindowname"_s, window}).trimmed();
    }

    void keys(const QString& window, const QStringList& keys) {
        tool(u"xdotool"_s, QStringList{u"windowactivate"_s, u"--sync"_s, window, u"key"_s,
                                       u"--clearmodifiers"_s} +
                               keys);
    }

    // "Handling", then its n-th entry.
    void handling(const QString& main, int entry) {
        tool(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, main, u"mousemove"_s, u"--window"_s,
                            main, u"20"_s, u"8"_s, u"click"_s, u"1"_s});
        QThread::msleep(300);
        tool(u"xdotool"_s,
             QStringList{u"key"_s} + QStringList(entry, u"Down"_s) + QStringList{u"Return"_s});
    }

    // The window as it shows, inner area only.
    QImage imageOf(const QString& window) const {
        QProcess grab;
        grab.setProcessEnvironment(programEnvironment());
        grab.start(u"import"_s, {u"-window"_s, window, u"png:-"_s});
        grab.waitForFinished(10000);
        return QImage::fromData(grab.readAllStandardOutput(), "PNG");
    }

    // With SAMFLYT_SCREENSHOTS naming a folder, the screen as it is now, for a person to look at.
    void screenshot(const QString& name) const {
        const QString folder = qEnvironmentVariable("SAMFLYT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        tool(u"import"_s, {u"-window"_s, u"root"_s, folder + u'/' + name + u".png"_s});
    }

    // Waits for the program to end by itself; its exit status, or -1.
    static int endOf(QProcess& program) {
        if (!program.waitForFinished(15000)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    QString display_;
    QString suppressions_;
    QString programsFirst_; // a folder of stand-ins looked in before PATH
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
};

} // namespace

// The outer frame is where the user left it, start after start; the first start shows the whole
// frame, title bar and all.
TEST_F(Desktop, TheMainWindowStaysWhereItWasLeft) {
    const Frame first = startAndClose();
    EXPECT_EQ(first.frame.topLeft(), QPoint(0, 0));
    EXPECT_NE(first.frame, first.inner) << "the window manager drew no frame";
    EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(first.frame)) << "the whole frame shows";
    EXPECT_EQ(storedPosition(), first.frame.topLeft());

    storePosition(u"200"_s, u"150"_s);
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE(start);
        const Frame shown = startAndClose();
        EXPECT_EQ(shown.frame.topLeft(), QPoint(200, 150));
        EXPECT_EQ(storedPosition(), QPoint(200, 150));
        EXPECT_EQ(stored(u"Width"_s).toInt(), shown.frame.width());
        EXPECT_EQ(stored(u"Height"_s).toInt(), shown.frame.height());
    }
}

// Whatever the file holds, the window opens where the user can reach it, and what the next start
// reads is where it was.
TEST_F(Desktop, AStoredPlacementBeyondAnyScreenOpensOnTheScreen) {
    const std::pair<QString, QString> cases[] = {
        {u"-2147483648"_s, u"-2147483648"_s},
        {u"2147483647"_s, u"2147483647"_s},
        {u"2147483648"_s, u"-2147483649"_s}, // no 32-bit number: none stored
        {u"$80000000"_s, u"-40000"_s},
    };
    for (const auto& [left, top] : cases) {
        SCOPED_TRACE(left.toStdString() + ' ' + top.toStdString());
        storePosition(left, top);
        const Frame shown = startAndClose();
        // An edge beyond the screen is pulled back by the window's size, which does not count
        // the frame before the window is shown: the title bar is what must be on the screen.
        EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(shown.frame.topLeft()))
            << shown.frame.x() << ',' << shown.frame.y();
        EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(shown.inner.topLeft()));
        EXPECT_EQ(storedPosition(), shown.frame.topLeft());
    }
}

// A window manager that puts windows where it likes has the last word: the program does not
// fight it, and stores where the window really was.
TEST_F(Desktop, AWindowManagerThatPlacesTheWindowItselfIsFollowed) {
    startWindowManager(openboxConfig("<application class=\"*\"><position force=\"yes\">"
                                     "<x>300</x><y>210</y></position></application>"));
    storePosition(u"40"_s, u"50"_s);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const Frame shown = startAndClose();
        EXPECT_EQ(shown.frame.topLeft(), QPoint(300, 210));
        EXPECT_EQ(storedPosition(), QPoint(300, 210));
    }
}

// The viewer's caption is the object name of the last read; with none, the title bar is empty
// rather than showing the program's name in its place.
TEST_F(Desktop, TheViewersTitleBarIsEmptyWithoutAnObjectName) {
    env.write(u"work/uten.xml"_s, "<rot>\n<k>\n<a>1</a>\n</k>\n"); // no declaration: no object
    QProcess program;
    const QString main = start(program, {u"-d"_s, u"uten.xml"_s});
    ASSERT_FALSE(main.isEmpty());
    // "Handling", then its second entry, "Vis data".
    tool(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, main, u"mousemove"_s, u"--window"_s, main,
                        u"20"_s, u"8"_s, u"click"_s, u"1"_s});
    QThread::msleep(300);
    tool(u"xdotool"_s, {u"key"_s, u"Down"_s, u"Down"_s, u"Return"_s});
    QString viewer;
    EXPECT_TRUE(waitFor([&] {
        const QStringList shown =
            tool(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s,
                                QString::number(program.processId()), u"--name"_s, u""_s})
                .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& window : shown) {
            if (window != main && frameOf(window))
                viewer = window;
        }
        return !viewer.isEmpty();
    })) << "the viewer did not open";
    if (!viewer.isEmpty()) {
        const QString names = tool(u"xprop"_s, {u"-id"_s, viewer, u"_NET_WM_NAME"_s, u"WM_NAME"_s});
        // xprop shows an empty name as nothing after the "=".
        const QRegularExpression empty(u"^_NET_WM_NAME\\(UTF8_STRING\\) = (\"\")?$"_s,
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(empty.match(names).hasMatch()) << names.toStdString();
        EXPECT_FALSE(names.contains(u"Samflyt"_s)) << names.toStdString();
    }
    close(program, main);
}

// A "Flett" that cannot run says why in the program's failure box, over the form, and the
// session then ends with exit status 1.
TEST_F(Desktop, AFailedFlettSaysWhyInABoxAndTheSessionExitsWithOne) {
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    QProcess program;
    const QString main = start(
        program, {u"-m"_s, u"ingen.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    ASSERT_FALSE(main.isEmpty());
    keys(main, {u"Return"_s}); // the form opens with the focus on "Flett"
    const QString box = windowOf(program, u"^FEIL$"_s);
    ASSERT_FALSE(box.isEmpty()) << "no box said why";
    EXPECT_TRUE(frameOf(main).has_value()) << "the form is still there under the box";
    screenshot(u"flett-feil"_s);
    keys(box, {u"Return"_s});
    EXPECT_EQ(endOf(program), 1) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut.txt"_s)));
}

// A merge that worked leaves a line on the form; an edit of a box takes it away.
TEST_F(Desktop, AGoodFlettLeavesANoticeUntilABoxIsEdited) {
    env.write(u"work/mal.flettemal"_s, "Hei [k.a]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n");
    QProcess program;
    const QString main =
        start(program, {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    ASSERT_FALSE(main.isEmpty());
    // The band between the result box and the buttons: how many of its pixels are not the
    // form's own colour.
    const auto written = [&] {
        const QImage image = imageOf(main);
        if (image.isNull())
            return -1;
        const int top = image.height() - 270; // the menu bar above the client area
        const QRgb background = image.pixel(10, top + 195);
        int count = 0;
        for (int y = top + 172; y < top + 218; ++y) {
            for (int x = 88; x < 473; ++x)
                count += image.pixel(x, y) != background;
        }
        return count;
    };
    EXPECT_EQ(written(), 0);
    keys(main, {u"Return"_s});
    EXPECT_TRUE(waitFor([&] { return written() > 0; })) << "no notice";
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("Hei 1\r\n"));
    screenshot(u"flett-melding"_s);
    // A click in the result box and one letter more.
    tool(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, main, u"300"_s,
                        QString::number(imageOf(main).height() - 270 + 154), u"click"_s, u"1"_s,
                        u"key"_s, u"End"_s, u"x"_s});
    EXPECT_TRUE(waitFor([&] { return written() == 0; })) << "the notice stayed";
    close(program, main);
}

// "--alle" from the window: a run that lasts shows its progress, its cancel button stops it
// with what was written kept, a summary says how many where, and "Vis rapport" then opens the
// results' folder.
TEST_F(Desktop, EveryObjectShowsProgressCanBeStoppedAndEndsInASummary) {
    programsFirst_ = env.path(u"bin"_s);
    env.write(u"bin/xdg-open"_s,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
    QFile::setPermissions(env.path(u"bin/xdg-open"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.write(u"work/mal.flettemal"_s, "[k.a]\n");
    QByteArray data = "<?xml version=\"1.0\" ?>\n<r>\n";
    const int objects = 40000;
    for (int k = 1; k <= objects; ++k)
        data += "<k>\n<a>" + QByteArray::number(k) + "</a>\n</k>\n";
    env.write(u"work/data.xml"_s, data + "</r>\n");
    env.mkdir(u"work/ut"_s);
    QProcess program;
    const QString main = start(program, {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s,
                                         u"-r"_s, u"ut/brev.txt"_s, u"--alle"_s});
    ASSERT_FALSE(main.isEmpty());
    keys(main, {u"Return"_s});
    const QString progress = windowOf(program, u"^Fletter$"_s, 20000);
    ASSERT_FALSE(progress.isEmpty()) << "no progress after a second";
    screenshot(u"alle-fremdrift"_s);
    keys(progress, {u"Escape"_s});
    const QString summary = windowOf(program, u"^Flettet$"_s, 20000);
    ASSERT_FALSE(summary.isEmpty()) << "no summary";
    screenshot(u"alle-oppsummering"_s);
    const qsizetype written = QDir(env.path(u"work/ut"_s)).entryList(QDir::Files).size();
    EXPECT_GT(written, 0);
    EXPECT_LT(written, objects) << "the run was not stopped";
    keys(summary, {u"Return"_s});
    EXPECT_TRUE(waitFor([&] { return !frameOf(summary); }));
    // Stopped is not failed: nothing else to click away.
    const QString failure = windowOf(program, u"^FEIL$"_s, 500);
    if (!failure.isEmpty()) {
        screenshot(u"alle-feil"_s);
        ADD_FAILURE() << "a failure box after the run was stopped";
        keys(failure, {u"Return"_s});
    }

    handling(main, 3); // "Vis rapport"
    EXPECT_TRUE(waitFor([&] { return QFile::exists(env.path(u"bin/opened"_s)); }));
    EXPECT_EQ(env.read(u"bin/opened"_s), env.path(u"work/ut"_s).toUtf8() + "\n");
    close(program, main);
}

// "Forhåndsvis": object k of N, with buttons for the one before and the one after; nothing is
// written.
TEST_F(Desktop, ThePreviewStepsThroughTheObjectsWithItsButtons) {
    env.write(u"work/mal.flettemal"_s, "Hei [k.a] [k.b]\n");
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n"
                                  "<k>\n<a>2</a>\n</k>\n<k>\n<a>3</a>\n</k>\n</r>\n");
    const QStringList before = QDir(env.work()).entryList(QDir::Files);
    QProcess program;
    const QString main =
        start(program, {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    ASSERT_FALSE(main.isEmpty());
    handling(main, 4);
    const QString preview = windowOf(program, u"^Forhåndsvis"_s);
    ASSERT_FALSE(preview.isEmpty()) << "no preview";
    EXPECT_EQ(nameOf(preview), u"Forhåndsvis – k, 1 av 3"_s);
    screenshot(u"forhandsvis-1"_s);
    const std::pair<const char*, const char*> steps[] = {
        {"alt+n", "Forhåndsvis – k, 2 av 3"},
        {"alt+n", "Forhåndsvis – k, 3 av 3"},
        {"alt+n", "Forhåndsvis – k, 3 av 3"}, // the last has no next
        {"alt+f", "Forhåndsvis – k, 2 av 3"},
    };
    for (const auto& [key, title] : steps) {
        SCOPED_TRACE(key);
        keys(preview, {QString::fromUtf8(key)});
        EXPECT_TRUE(waitFor([&] { return nameOf(preview) == QString::fromUtf8(title); }, 3000))
            << nameOf(preview).toStdString();
    }
    screenshot(u"forhandsvis-2"_s);
    keys(preview, {u"Escape"_s});
    EXPECT_TRUE(waitFor([&] { return !frameOf(preview); }));
    EXPECT_EQ(QDir(env.work()).entryList(QDir::Files), before) << "a preview writes nothing";
    close(program, main);
}

// A place stored beyond the right and bottom edges is pulled back by the form's own size, so
// that its whole frame, border and all, stands at the screen's edge.
TEST_F(Desktop, APlaceBeyondTheEdgesPutsTheWholeFrameAtTheEdge) {
    storePosition(u"5000"_s, u"4000"_s);
    const Frame shown = startAndClose();
    EXPECT_EQ(shown.frame.x() + shown.frame.width(), kScreen.width());
    EXPECT_EQ(shown.frame.y() + shown.frame.height(), kScreen.height());
    EXPECT_EQ(storedPosition(), shown.frame.topLeft());
}

// A file the desktop has no program for: its opener says so only once it has run, and the user
// is told in words rather than by a line on standard error.
TEST_F(Desktop, AFileTheDesktopHasNoProgramForIsSaidInABox) {
    programsFirst_ = env.path(u"bin"_s);
    env.write(u"bin/xdg-open"_s, "#!/bin/sh\nsleep 0.3\nexit 3\n");
    QFile::setPermissions(env.path(u"bin/xdg-open"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.write(u"work/mal.flettemal"_s, "Hei\n");
    QProcess program;
    const QString main = start(program, {u"-m"_s, u"mal.flettemal"_s});
    ASSERT_FALSE(main.isEmpty());
    handling(main, 1); // "Vis mal"
    const QString box = windowOf(program, u"^FEIL$"_s);
    ASSERT_FALSE(box.isEmpty()) << "nothing was said";
    screenshot(u"vis-mal-uten-program"_s);
    keys(box, {u"Return"_s});
    EXPECT_TRUE(waitFor([&] { return !frameOf(box); }));
    close(program, main);
}
