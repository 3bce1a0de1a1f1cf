/*
 * Tests the system information dialog: its design, the values it fills in when shown, and what its
 * links, logo and hidden switches do. The fixture replaces the memory reading and the program
 * launcher, and the environment, arguments, settings and registry values are set before the dialog
 * is shown, because showing is when they are read. Most tests show the dialog without its modal
 * loop and click on it directly; those about opening and closing run the real loop through a
 * timer. Clicks are judged by the requests that reach a recorder in place of the desktop.
 */
#include "support/memoryregistry.h"
#include "support/printfixture.h"
#include "support/seams.h"

#include "platform/desktopshell.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "printing/page.h"
#include "printing/testpage.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "sysinfo/programname.h"
#include "sysinfo/sysinfolinks.h"
#include "sysinfo/sysinfotexts.h"
#include "textfiles/programlog.h"
#include "ui/clicklabel.h"
#include "ui/fletteform.h"
#include "ui/mainform.h"
#include "ui/printform.h"
#include "ui/sysinfoform.h"
#include "ui/sysinfologo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;
using platform::ShellRequest;
using ui::TSysInfoForm;

namespace {

// Short name for the table of link requests, where one row expects this kind and the others keep
// the default.
constexpr auto Program = platform::ShellTarget::Program;

// Each of the six switches as the shell was asked, "SetTaskbarVisible 0" and so on.
class RecordingDesktopShell : public platform::DesktopShell {
public:
    // The list is borrowed, so it must outlive the shell; the test declares it before it installs
    // the shell.
    explicit RecordingDesktopShell(QStringList* calls) : calls_(calls) {}
    void SetSystemKeysDisabled(bool on) override { note("SetSystemKeysDisabled", on); }
    void SetTaskbarEnabled(bool on) override { note("SetTaskbarEnabled", on); }
    void SetStartButtonEnabled(bool on) override { note("SetStartButtonEnabled", on); }
    void SetTaskbarToolbarVisible(bool on) override { note("SetTaskbarToolbarVisible", on); }
    void SetTaskbarVisible(bool on) override { note("SetTaskbarVisible", on); }
    void SetDesktopIconsVisible(bool on) override { note("SetDesktopIconsVisible", on); }

private:
    // All six calls go into one list, so a test can check their order as well as their values.
    void note(const char* call, bool on) {
        calls_->append(QLatin1String(call) + (on ? u" 1"_s : u" 0"_s));
    }
    QStringList* calls_;
};

// The dialog as the windowed program has it: the printing layer started, a machine whose memory
// the test chooses, and nothing handed to the desktop for real.
class SysInfoForm : public PrintTest {
protected:
    SysInfoForm() { sysinfo::SetProgramName(u"Samflyt"_s); }
    // A click on a preview link leaves a window open that is not part of the dialog. It is closed
    // here, before the base fixture is taken down.
    ~SysInfoForm() override { ui::DestroyPrintForm(); }

    // Shown without its modal loop, so that the test can click on it.
    std::unique_ptr<TSysInfoForm> shownForm() {
        // Showing runs the filling code, so arguments, environment and files must be in place
        // before this call. The caller owns the form.
        auto form = std::make_unique<TSysInfoForm>();
        form->show();
        return form;
    }

    // The control's own tab in front and the control scrolled into sight, where the user would
    // click on it (a large font makes a tab's content scroll).
    static void bringForward(TSysInfoForm& form, QWidget* control) {
        // Climbs from the control towards the window. indexOf() gives -1 for everything but a page
        // of the tab control, so only the page that holds the control is brought to the front.
        for (QWidget* w = control; w; w = w->parentWidget()) {
            if (form.PageControl1->indexOf(w) >= 0)
                form.PageControl1->setCurrentWidget(w);
        }
        // A second walk, after the page has come forward: scrolling needs the page to be the
        // current one, with its content laid out.
        for (QWidget* w = control; w; w = w->parentWidget()) {
            if (auto* scroller = qobject_cast<QScrollArea*>(w))
                scroller->ensureWidgetVisible(control);
        }
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // recorded, but the click after it still happens.
        ASSERT_TRUE(control->isVisible());
        ASSERT_FALSE(control->rect().isEmpty());
    }

    static void click(TSysInfoForm& form, QWidget* control) {
        bringForward(form, control);
        QTest::mouseClick(control, Qt::LeftButton);
    }

    // A double-click as the window system delivers it, on the control's own tab: press and
    // release twice in quick succession, which Qt turns into a press, a release, a double-click
    // and a release.
    static void doubleClick(TSysInfoForm& form, QWidget* control) {
        bringForward(form, control);
        // The event goes to the window and not to the control, so Qt itself finds the widget under
        // the point. The control's centre is therefore converted to screen coordinates and from
        // there to the window's.
        QWindow* window = form.windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = window->mapFromGlobal(control->mapToGlobal(control->rect().center()));
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    }

    // The files the dialog names, there to be opened.
    void createNamedFiles(const QString& windows) {
        // WINDIR is set to the folder given, but the two hosts files go into "windows" under the
        // test's own folder. Callers must pass that same folder, or the dialog will look for them
        // elsewhere.
        env.setEnv("WINDIR", QFile::encodeName(windows));
        env.write(u"windows/hosts"_s, "127.0.0.1 localhost\n");
        env.write(u"windows/lmhosts"_s, "\n");
        // Opening for writing is enough to create the user's file, empty; it is closed when the
        // function ends.
        QFile personal(settings::SettingsFolder() + settings::CurrentUserName() + u".INI"_s);
        ASSERT_TRUE(personal.open(QIODevice::WriteOnly));
        // Settings can be held in memory; flushing puts the settings file on disk, where the
        // dialog looks for it.
        ASSERT_TRUE(settings::FlushSettings());
        ASSERT_TRUE(QFile::exists(settings::SettingsFileName()));
    }

    // Opens the dialog (by default as the menu command does) and, while its modal loop runs,
    // hands it to `during`; then "Lukk" closes it. A dialog left open would hang the run: after
    // a while it is closed, as a failure.
    void whileShown(const std::function<void(TSysInfoForm&)>& during,
                    const std::function<void()>& open = ui::ShowSystemInfo) {
        bool seen = false;
        // The timer is set before the dialog opens, because open() does not return until the
        // dialog closes. The callback then runs inside the modal loop, and the locals it refers to
        // are still alive.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TSysInfoForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no system information dialog runs modally";
                // Some other modal window has to be closed as well, or open() would go on waiting.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            seen = true;
            during(*form);
            form->BitBtn1->click();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the dialog was still open";
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
        });
        // 15 seconds for the whole showing. The timer is a local object, so it is stopped when the
        // function returns in good time.
        watchdog.start(15000);
        open();
        // Catches an open() that returned without ever running a modal loop.
        EXPECT_TRUE(seen);
    }

    // Fixed figures in place of the machine's own: 37 is shown as a percentage and 4294967295
    // bytes as an amount in KB. The scoped replacement lasts as long as the fixture.
    platform::Seam<std::function<platform::MemoryStatus()>>::Scoped memory =
        platform::Memory().replace([] {
            return platform::MemoryStatus{37, 4294967295u};
        });
    // The last stop before a real program would start. While a ShellRecorder is in place requests
    // end there and this one stays empty; without one they come through here.
    LaunchRecorder launcher;
};

// A hidden tab keeps its index and text, so it is listed with a mark instead of being left out;
// the positions of the tabs after it still count.
QStringList tabTexts(const QTabWidget* tabs) {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out.append(tabs->tabText(i) + (tabs->isTabVisible(i) ? u""_s : u" (skjult)"_s));
    return out;
}

QStringList memoLines(const TSysInfoForm& form) {
    const QString text = form.ParamMemo->toPlainText();
    // Splitting an empty text would give one empty line, not none; a memo without parameters must
    // compare equal to an empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

TEST_F(SysInfoForm, WindowTabsAndCaptionsFollowTheDesign) {
    createNamedFiles(env.path(u"windows"_s)); // every file it names is there: all are links
    TSysInfoForm form;
    EXPECT_EQ(form.objectName(), u"SysInfoForm"_s);
    EXPECT_EQ(form.windowTitle(), u"Morvikan systeminformasjon"_s);
    EXPECT_EQ(form.size(), QSize(527, 375));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a dialog border: fixed size";
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));
    form.show();

    EXPECT_EQ(form.Panel4->height(), 81);
    EXPECT_EQ(form.Panel4->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form.Panel1->height(), 48);
    EXPECT_EQ(form.Panel4->y(), 0);
    // bottom() is the last row inside the panel, so 374 is the lower edge of a window 375 high.
    EXPECT_EQ(form.Panel1->geometry().bottom(), 374);
    // The tabs fill what the two panels leave: 375 - 81 - 48 = 246 rows, starting under the upper
    // panel.
    EXPECT_EQ(form.PageControl1->geometry(), QRect(0, 81, 527, 375 - 81 - 48));
    EXPECT_EQ(form.Image1->size(), QSize(73, 73));
    EXPECT_EQ(form.Label13->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(form.Label13->font().pixelSize(), 19);
    EXPECT_TRUE(form.Label13->font().bold());
    EXPECT_EQ(form.Label16->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(form.Label16->font().pixelSize(), 9);
    EXPECT_FALSE(form.Label16->text().isEmpty());
    EXPECT_EQ(form.BitBtn1->text(), u"Lukk"_s);
    EXPECT_TRUE(form.BitBtn1->isDefault());
    EXPECT_FALSE(form.BitBtn1->icon().isNull());
    EXPECT_EQ(form.focusWidget(), form.BitBtn1);

    EXPECT_EQ(tabTexts(form.PageControl1),
              (QStringList{u"Program"_s, u"Filer og mapper"_s, u"Windows"_s, u"Solvarde"_s,
                           u"Tallvika"_s, u"Spesial (skjult)"_s, u"Rapport"_s}));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
    // Compares the pages themselves, since the texts above would still match if two pages had
    // changed places under their captions.
    const QList<QWidget*> sheets = {form.TabSheet1, form.TabSheet2, form.TabSheet3, form.TabSheet4,
                                    form.TabSheet5, form.TabSheet6, form.TabSheet7};
    for (int i = 0; i < sheets.size(); ++i)
        EXPECT_EQ(form.PageControl1->widget(i), sheets[i]);

    // Every fixed caption, on the tab it belongs to.
    const std::pair<QWidget*, QList<QLabel*>> captions[] = {
        {form.TabSheet1, {form.Label1, form.Label7, form.Label9, form.Label6, form.Label3}},
        {form.TabSheet3,
         {form.Label4, form.Label8, form.Label10, form.Label17, form.Label18, form.Label5,
          form.Label11}},
        {form.TabSheet5, {form.Label2}},
        {form.TabSheet7, {form.Label14, form.Label15, form.Label19, form.Label12}},
    };
    // Gathers the captions in the order of the table, so one comparison covers them all; a label
    // moved to another tab fails at the ancestor check instead.
    QStringList texts;
    for (const auto& [sheet, labels] : captions) {
        for (QLabel* l : labels) {
            EXPECT_TRUE(sheet->isAncestorOf(l)) << l->text().toStdString();
            texts.append(l->text());
        }
    }
    EXPECT_EQ(texts, (QStringList{u"Init versjon"_s, u"Build nr."_s, u"Build dato"_s, u"Build ID"_s,
                                  u"Kompilert med"_s, u"Minne tilgjengelig for Windows"_s,
                                  u"Minne i bruk"_s, u"Systemområde"_s, u"Programdata"_s,
                                  u"Midlertidige filer:"_s, u"Hosts:"_s, u"Lmhosts:"_s,
                                  u"Databaseversjon "_s, u"Utskrift"_s, u"og"_s,
                                  u"forhåndsvisning"_s, u"Rapportgenerator"_s}));
    QStringList groups;
    for (QGroupBox* box : {form.GroupBox1, form.GroupBox5, form.GroupBox6, form.GroupBox2}) {
        // The boxes are gathered in the order they are expected, while the checks after the loop
        // make sure each value sits inside its own box.
        EXPECT_TRUE(form.TabSheet2->isAncestorOf(box));
        groups.append(box->title());
    }
    EXPECT_EQ(groups, (QStringList{u"Inifil"_s, u"Loggfil:"_s, u"Datamappe:"_s, u"Andre:"_s}));
    EXPECT_TRUE(form.GroupBox1->isAncestorOf(form.n_fil));
    EXPECT_TRUE(form.GroupBox1->isAncestorOf(form.nb_fil));
    EXPECT_TRUE(form.GroupBox5->isAncestorOf(form.eLogfil));
    EXPECT_TRUE(form.GroupBox6->isAncestorOf(form.cData));
    EXPECT_TRUE(form.GroupBox2->isAncestorOf(form.NotesLabel));

    // The links are navy and show a hand; the other labels do not.
    const QList<ui::ClickLabel*> links = {
        form.v_Compiler,    form.n_fil,      form.nb_fil,   form.eLogfil,
        form.cData,         form.NotesLabel, form.n_system, form.ProgramdataLabel,
        form.Innstillinger, form.lHosts,     form.lLMHosts, form.SolvardeLabel,
        form.v_firma,       form.Label2,     form.Label14,  form.Label19,
        form.PennfareLabel};
    // Holds for the links to files only because the files were created at the top; a missing one
    // would be shown as plain text.
    for (ui::ClickLabel* l : links) {
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
    }
    for (QLabel* l : {form.Label15, form.Label12, form.v_Flash, form.xmlv, form.cProgramnavn}) {
        EXPECT_NE(l->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        EXPECT_NE(l->cursor().shape(), Qt::PointingHandCursor);
    }
    // The casts give the braced list a single element type: it mixes ClickLabel pointers with a
    // plain QLabel pointer, and the loop cannot deduce a common type by itself.
    for (QLabel* l : {static_cast<QLabel*>(form.SolvardeLabel), static_cast<QLabel*>(form.Label14),
                      form.Label15, static_cast<QLabel*>(form.Label19)}) {
        EXPECT_EQ(l->font().pixelSize(), 13);
        EXPECT_TRUE(l->font().bold());
    }
    EXPECT_EQ(form.cProgramnavn->font().pixelSize(), 12);
    EXPECT_EQ(form.SolvardeLabel->toolTip(), u"Start Solvarde Database Desktop"_s);
    EXPECT_EQ(form.Label2->toolTip(), u"Gå til Devarts hjemmeside"_s);
    EXPECT_EQ(form.v_firma->toolTip(), sysinfo::ServerHint());
    EXPECT_EQ(form.v_Compiler->toolTip(), sysinfo::CompilerHint());

    // The design state every showing starts from.
    EXPECT_TRUE(form.ParamMemo->isHidden());
    EXPECT_FALSE(form.Panel2->isEnabled());
    QStringList boxes;
    // The boxes are in the same order as the expected texts below. All of them sit on Panel2, so
    // disabling that one panel locks the six together.
    for (QCheckBox* box : {form.cWinTast, form.cWinDisTask, form.cWinStartKnapp, form.cWinTray,
                           form.cWinShowTask, form.cWinDesktop}) {
        EXPECT_TRUE(form.Panel2->isAncestorOf(box));
        EXPECT_FALSE(box->isChecked());
        boxes.append(box->text());
    }
    EXPECT_EQ(boxes, (QStringList{u"Ikke tillat systemtaster"_s, u"Sperr oppgavelinje"_s,
                                  u"Sperr startknappen"_s, u"Skjul systemstatusfelt"_s,
                                  u"Skjul oppgavelinje"_s, u"Skjul skrivebord"_s}));
}

TEST_F(SysInfoForm, ShowingFillsEveryControl) {
    // The first entry is the program itself and is not a parameter. The memo lists the three after
    // it, one to a line.
    platform::Arguments().set({platform::ProgramFilePath(), u"-b"_s, u"-m"_s, u"brev.flettemal"_s});
    auto form = shownForm();
    EXPECT_EQ(form->Label13->text(), u"Samflyt"_s);
    EXPECT_EQ(form->cProgramnavn->text(), platform::ProgramFilePath());
    EXPECT_EQ(form->PhysMem->text(), sysinfo::MemoryText(4294967295u, QLocale::system()));
    // 4294967295 bytes is one short of 4194304 KB, so the amount is rounded and not cut off, which
    // would end in 303. Only the last group of digits is checked here, as the separator before it
    // depends on the locale.
    EXPECT_TRUE(form->PhysMem->text().endsWith(u"304 KB"_s));
    EXPECT_EQ(form->FreeRes->text(), u"37 %"_s);
    EXPECT_EQ(form->v_init->text(), u"5.36"_s);
    EXPECT_EQ(form->v_build->text(), u"519"_s);
    EXPECT_EQ(form->n_build->text(), u"30.10.2011"_s);
    EXPECT_EQ(form->v_id->text(), u"KTV"_s);
    EXPECT_FALSE(form->v_Compiler->text().isEmpty());
    EXPECT_EQ(form->xmlv->text(), u"Morvikan XMLAPI 1.30"_s);
    EXPECT_EQ(form->lParameter->text(), u"Parameter:"_s);
    EXPECT_TRUE(form->ParamMemo->isVisible());
    EXPECT_EQ(memoLines(*form), (QStringList{u"-b"_s, u"-m"_s, u"brev.flettemal"_s}));
    EXPECT_EQ(form->n_fil->text(), settings::SettingsFileName());
    EXPECT_EQ(form->nb_fil->text(),
              settings::SettingsFolder() + settings::CurrentUserName() + u".INI"_s);
    EXPECT_EQ(form->eLogfil->text(), textfiles::LogFileName());
    EXPECT_EQ(form->cData->text(), settings::morvikanpath(u"data"_s));
    // Only the start is compared; what follows depends on the machine the test runs on.
    EXPECT_TRUE(form->v_platform->text().startsWith(u"Ukjent Version: "_s));
    EXPECT_EQ(form->ProgramdataLabel->text(), env.appData());
    EXPECT_EQ(form->Innstillinger->text(), env.path(u"temp"_s));
    EXPECT_EQ(form->SolvardeLabel->text(), u"Morvikan Solvarde"_s);
    EXPECT_EQ(form->Versjon->text(), u"Versjon 1.8.1"_s);
    EXPECT_EQ(form->Dato->text(), u"Oppdatert 04.07.2011"_s);
    EXPECT_EQ(form->Bruker->text(), u"Enbruker"_s);
    EXPECT_EQ(form->Peker->text(), u"Pekerstørrelse (datapointer) 256 bytes"_s);
    EXPECT_EQ(form->SolvardeCache->text(), u"Skrivebuffer AV"_s);
    EXPECT_EQ(form->v_firma->text(), u"Tallvika SQL 6.00"_s);
    EXPECT_EQ(form->v_Flash->text(), u"MySQL 5, Devart DAC 6.10.0.7"_s);
    EXPECT_EQ(form->PennfareLabel->text(), u"RGV: 1.13  11.10.2011"_s);

    // A name that looks like markup is shown as it is.
    env.setEnv("TEMP", "/tmp/<b>fet</b>");
    // Called directly, as a second showing would. The new TEMP must turn up, so the environment is
    // read each time and not just when the form is made.
    form->FormShow();
    EXPECT_EQ(form->Innstillinger->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->Innstillinger->text(), u"/tmp/<b>fet</b>"_s);
    EXPECT_EQ(memoLines(*form).size(), 3) << "showing again lists the parameters once";
}

TEST_F(SysInfoForm, WithoutParametersTheBoxStaysHidden) {
    platform::Arguments().set({platform::ProgramFilePath()});
    auto form = shownForm();
    EXPECT_EQ(form->lParameter->text(), u"Ingen parametere til programmet"_s);
    // isHidden() asks whether the memo itself was hidden. isVisible() would also be false if
    // merely something around it were out of sight, and would prove less.
    EXPECT_TRUE(form->ParamMemo->isHidden());
    EXPECT_EQ(form->ParamMemo->toPlainText(), QString());
}

// A path longer than the page is wide wraps, blanks or not, and a page with more than it can
// hold scrolls: no line of any path is cut off.
TEST_F(SysInfoForm, LongPathsWrapAndArePrintedWhole) {
    auto form = shownForm();
    const QString deep = u"/home/kari/en_mappe_med_et_langt_navn_uten_blanke_tegn/og_enda_en_"
                         u"mappe_med_et_langt_navn/Morvikan/etc/morvikan.ini"_s;
    const QList<ui::ClickLabel*> paths = {
        form->n_fil,    form->nb_fil,           form->eLogfil,       form->cData,  form->NotesLabel,
        form->n_system, form->ProgramdataLabel, form->Innstillinger, form->lHosts, form->lLMHosts};
    // Set after the form was shown, since showing would fill the labels again and replace the long
    // text.
    for (ui::ClickLabel* path : paths)
        path->setText(deep);
    // A page is laid out when it becomes current, so each of the two is brought forward and given
    // time before its labels are measured.
    for (QWidget* sheet : {form->TabSheet2, form->TabSheet3}) {
        form->PageControl1->setCurrentWidget(sheet);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    for (ui::ClickLabel* path : paths) {
        SCOPED_TRACE(paths.indexOf(path));
        // heightForWidth() is the height the text needs at the width the label got; anything less
        // would cut off a line.
        EXPECT_GE(path->height(), path->heightForWidth(path->width()));
        // Two lines at least; a font may set its lines closer than their height.
        const QFontMetrics metrics = path->fontMetrics();
        // Without this a label that does not wrap would pass the check above. With a font height
        // of 15 and a line spacing of 16, two lines come to 31.
        EXPECT_GE(path->heightForWidth(path->width()), metrics.height() + metrics.lineSpacing());
    }
}

// Each showing is a new dialog on the main form, modal, released when it closes: whatever was
// done to the last one, the next starts from the design state.
TEST_F(SysInfoForm, EveryShowingIsAFreshModalDialogOnTheMainForm) {
    // Not "-b": the main form would merge at once and end the program.
    platform::Arguments().set({platform::ProgramFilePath(), u"-m"_s, u"brev.flettemal"_s, u"-d"_s});
    ui::TFletteForm mainForm(CommandLineOptions());
    // Making the main form is enough to register it; the dialog is later expected to have it as
    // parent.
    ASSERT_EQ(ui::MainForm(), &mainForm);
    mainForm.move(60, 50);
    mainForm.show();
    ui::CreateSysInfoForm(&mainForm);
    // A QPointer turns null when its object is destroyed, which is how the test tells a released
    // dialog from one that is only hidden.
    QPointer<TSysInfoForm> atStart = ui::SysInfoForm();
    ASSERT_NE(atStart, nullptr);
    EXPECT_FALSE(atStart->isVisible());

    QList<QPointer<TSysInfoForm>> shown;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        // The checks run while the modal loop is active. By the time whileShown() returns, the
        // dialog has been closed by its own button.
        whileShown([&](TSysInfoForm& form) {
            shown.append(&form);
            EXPECT_NE(&form, atStart.data());
            EXPECT_EQ(ui::SysInfoForm(), &form);
            EXPECT_EQ(form.parentWidget(), &mainForm);
            EXPECT_TRUE(form.isModal());
            EXPECT_TRUE(form.isVisible());
            // The distance between the two centres, across plus down. A pixel or two is allowed
            // for halving odd sizes.
            const QPoint offset = form.geometry().center() - mainForm.geometry().center();
            EXPECT_LE(offset.manhattanLength(), 2) << "centred on the main form";
            EXPECT_EQ(memoLines(form), (QStringList{u"-m"_s, u"brev.flettemal"_s, u"-d"_s}));
            EXPECT_FALSE(form.Panel2->isEnabled());
            EXPECT_FALSE(form.cWinShowTask->isChecked());
            EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
            // What this showing changes must not carry over.
            QTest::mouseDClick(form.Label13, Qt::LeftButton);
            // Works only because the double-click on the title has just enabled the panel. The
            // next round then expects this box unticked and the panel disabled again.
            form.cWinShowTask->click();
            form.PageControl1->setCurrentWidget(form.TabSheet7);
            // Fills the same dialog a second time; the next showing must still list its three
            // parameters once.
            form.FormShow();
        });
        ASSERT_EQ(shown.size(), showing + 1);
        // The closed dialog is deleted by a posted event. No event loop runs here to deliver it,
        // so it is sent by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.last().isNull()) << "released once it closed";
        // Null although the start instance still exists: the accessor follows the newest dialog
        // and does not go back to an older one.
        EXPECT_EQ(ui::SysInfoForm(), nullptr);
    }
    EXPECT_FALSE(atStart.isNull()) << "the start instance lives as long as the main form";
    EXPECT_FALSE(atStart->isVisible());
}

TEST_F(SysInfoForm, TheMainFormsMenuOpensIt) {
    ui::TFletteForm mainForm(CommandLineOptions());
    mainForm.show();
    // Goes through the menu action instead of the default function. The constructor of the main
    // form is also expected to have set the program name.
    whileShown(
        [&](TSysInfoForm& form) {
            EXPECT_EQ(form.parentWidget(), &mainForm);
            EXPECT_EQ(form.Label13->text(), u"Samflyt"_s) << "the main form named the program";
        },
        [&] { mainForm.Systeminformasjon1->trigger(); });
}

// Every link hands over what the table says, read at the moment of the click.
TEST_F(SysInfoForm, ClicksHandTheirFilesFoldersAndPagesToTheDesktop) {
    // Two variables with different uses: SystemRoot leads to explorer.exe, while WINDIR is the
    // folder shown on the tab and the place of the hosts files. Giving them different values shows
    // which one a request was built from.
    env.setEnv("SystemRoot", "C:\\WINDOWS");
    const QString windows = env.path(u"windows"_s);
    env.setEnv("WINDIR", QFile::encodeName(windows));
    createNamedFiles(windows);
    ScopedMemoryRegistry registry;
    // The Notes folder comes from this registry value; it is expected both as the label's text and
    // as what a click opens.
    registry->setString(platform::RegistryRoot::CurrentUser, u"Software\\Lotus\\Notes\\Installer"_s,
                        u"DATADIR"_s, env.path(u"notes"_s));
    // Only the front of the address comes from the settings; the page and its query are added by
    // the program.
    settings::IniWriteString(u"Tallvika_Nettsted"_s, u"https://tallvika.example"_s);
    auto form = shownForm();
    ShellRecorder shell;

    const QString data = settings::morvikanpath(u"data"_s);
    const QString explorer = u"C:\\WINDOWS\\explorer.exe"_s;
    const QString notepad = u"notepad.exe"_s;
    // Where a program is named, it is the target and the file or folder comes second; folders
    // opened in explorer.exe are given a third time as well. Rows with nothing after the target
    // hand over the file, folder or page itself.
    const std::pair<QWidget*, ShellRequest> table[] = {
        {form->n_fil, {notepad, settings::SettingsFileName(), {}}},
        {form->nb_fil,
         {notepad, settings::SettingsFolder() + settings::CurrentUserName() + u".INI"_s, {}}},
        {form->eLogfil, {textfiles::LogFileName(), {}, {}}},
        {form->cData, {explorer, data, data}},
        {form->NotesLabel, {env.path(u"notes"_s), {}, {}}},
        {form->n_system, {explorer, windows, windows}},
        {form->ProgramdataLabel, {env.appData(), {}, {}}},
        {form->Innstillinger, {env.path(u"temp"_s), {}, {}}},
        {form->lHosts, {notepad, windows + u"/hosts"_s, {}}},
        {form->lLMHosts, {notepad, windows + u"/lmhosts"_s, {}}},
        {form->SolvardeLabel,
         {settings::morvikanpath(u"bin"_s) + u"solvarde.exe"_s, {}, {}, Program}},
        {form->v_firma,
         {u"https://tallvika.example/index.php?valgtside=produkt.php&detaljer=1&id=3#produkt3"_s,
          {},
          {}}},
        {form->Label2, {u"https://www.devart.com/mydac/"_s, {}, {}}},
        {form->v_Compiler, {sysinfo::CompilerPage(), {}, {}}},
    };
    for (const auto& [control, expected] : table) {
        SCOPED_TRACE(control->objectName().toStdString() + ' ' + expected.target.toStdString());
        // Emptied before each click, so the comparison also fails if a link sends two requests or
        // none.
        shell.requests.clear();
        click(*form, control);
        EXPECT_EQ(shell.requests, std::vector<ShellRequest>{expected});
    }

    // The labels are read when clicked, not when filled; the names are built again.
    form->lHosts->setText(u"/etc/hosts"_s);
    form->NotesLabel->setText(u"/andre/notes"_s);
    // The counterpart of the two above: this label's text is changed too, yet the request below
    // still names the user's real file.
    form->nb_fil->setText(u"/annen.ini"_s);
    shell.requests.clear();
    for (QWidget* control : {form->lHosts, form->NotesLabel, form->nb_fil})
        click(*form, control);
    EXPECT_EQ(
        shell.requests,
        (std::vector<ShellRequest>{
            {notepad, u"/etc/hosts"_s, {}},
            {u"/andre/notes"_s, {}, {}},
            {notepad, settings::SettingsFolder() + settings::CurrentUserName() + u".INI"_s, {}}}));
    EXPECT_TRUE(launcher.requests.empty()) << "the recorder took them all";
}

// Missing values leave empty labels; a click on one hands over empty text and opens nothing.
TEST_F(SysInfoForm, EmptyLabelsOpenNothing) {
    ScopedMemoryRegistry registry; // no Notes client
    auto form = shownForm();
    EXPECT_EQ(form->NotesLabel->text(), QString());
    {
        // The recorder lives only inside these braces. The same click is repeated after them, to
        // show that the real hand-over drops an empty target as well.
        ShellRecorder shell;
        click(*form, form->NotesLabel);
        EXPECT_EQ(shell.requests, (std::vector<ShellRequest>{{QString(), {}, {}}}));
    }
    click(*form, form->NotesLabel);
    EXPECT_TRUE(launcher.requests.empty());
    // The real hand-over, end to end: the settings file opens in the desktop's editor.
    click(*form, form->n_fil);
    // The dialog asked for notepad.exe, but what arrives here is a plain request to open the file
    // with the desktop's own program.
    EXPECT_EQ(launcher.requests,
              std::vector<platform::LaunchRequest>{DesktopOpen(settings::SettingsFileName())});
}

// Without WINDIR the tab shows where Linux keeps what it names: the system area is the
// configuration folder, which holds the hosts file.
TEST_F(SysInfoForm, WithoutWindirTheWindowsTabShowsTheLinuxFolders) {
    // Both must go. With only WINDIR unset, SystemRoot would still supply a folder for
    // explorer.exe.
    for (const char* name : {"WINDIR", "SystemRoot"})
        env.unsetEnv(name);
    auto form = shownForm();
    EXPECT_EQ(form->n_system->text(), u"/etc/"_s);
    EXPECT_EQ(form->lHosts->text(), u"/etc/hosts"_s);
    EXPECT_EQ(form->lLMHosts->text(), u"/etc/lmhosts"_s);
    EXPECT_TRUE(form->n_system->isLink());
    // Whether the machine running the test has these files is not known, so the expectation is
    // taken from the disk and not written down.
    EXPECT_EQ(form->lHosts->isLink(), QFileInfo(u"/etc/hosts"_s).isFile());
    EXPECT_EQ(form->lLMHosts->isLink(), QFileInfo(u"/etc/lmhosts"_s).isFile());

    ShellRecorder shell;
    click(*form, form->n_system);
    // With SystemRoot unset nothing stands before the program's name, which leaves the backslash
    // in front.
    std::vector<ShellRequest> expected = {{u"\\explorer.exe"_s, u"/etc/"_s, u"/etc/"_s}};
    // A missing hosts file gives plain text and no request, so the expected list grows only when
    // the file is there.
    if (form->lHosts->isLink()) {
        click(*form, form->lHosts);
        expected.push_back({u"notepad.exe"_s, u"/etc/hosts"_s, {}});
    }
    EXPECT_EQ(shell.requests, expected);
}

// A file the dialog names that is not there shows as plain text, and a click on it opens
// nothing; once the file is there, the next showing makes its name a link again.
TEST_F(SysInfoForm, AFileThatIsNotThereIsNoLink) {
    createNamedFiles(env.path(u"windows"_s));
    // Everything is created first and two files are then taken away, so the four labels differ in
    // nothing but whether their file exists.
    QFile::remove(env.path(u"windows/lmhosts"_s));
    QFile::remove(settings::SettingsFolder() + settings::CurrentUserName() + u".INI"_s);
    auto form = shownForm();
    ShellRecorder shell;
    const std::pair<ui::ClickLabel*, bool> files[] = {
        {form->n_fil, true}, {form->nb_fil, false}, {form->lHosts, true}, {form->lLMHosts, false}};
    for (const auto& [label, there] : files) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->isLink(), there);
        // Compares two truths, so it fails in both directions: a link that is not navy, and a
        // plain text that is.
        EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor(0, 0, 128), there);
        EXPECT_EQ(label->cursor().shape() == Qt::PointingHandCursor, there);
        shell.requests.clear();
        click(*form, label);
        EXPECT_EQ(shell.requests.size(), there ? 1u : 0u);
    }
    // Compared with a caption and not with a fixed colour, as the ordinary text colour comes from
    // the palette in use.
    EXPECT_EQ(form->lLMHosts->palette().color(QPalette::WindowText),
              form->Label11->palette().color(QPalette::WindowText))
        << "plain text looks like the caption beside it";

    env.write(u"windows/lmhosts"_s, "\n");
    // Showing again looks at the disk again. Without this call the label would keep the state it
    // was given when the file was missing.
    form->FormShow();
    EXPECT_TRUE(form->lLMHosts->isLink());
    shell.requests.clear();
    click(*form, form->lLMHosts);
    EXPECT_EQ(shell.requests,
              (std::vector<ShellRequest>{{u"notepad.exe"_s, env.path(u"windows/lmhosts"_s), {}}}));
}

// A double-click on a link acts once, as a click does: one editor, one browser tab, one print
// job. Only the logo and the title have double-click actions of their own.
TEST_F(SysInfoForm, ADoubleClickOnALinkActsOnce) {
    createNamedFiles(env.path(u"windows"_s));
    auto form = shownForm();
    // The links whose single click sends one request to the shell. The one that prints is tried
    // separately below, since a print job never reaches the recorder.
    const QList<ui::ClickLabel*> links = {
        form->n_fil,      form->nb_fil,    form->eLogfil,          form->cData,
        form->NotesLabel, form->n_system,  form->ProgramdataLabel, form->Innstillinger,
        form->lHosts,     form->lLMHosts,  form->SolvardeLabel,    form->v_firma,
        form->Label2,     form->v_Compiler};
    ShellRecorder shell;
    for (ui::ClickLabel* link : links) {
        SCOPED_TRACE(link->text().toStdString());
        shell.requests.clear();
        doubleClick(*form, link);
        // A double-click contains two presses. Acting on both would give 2 here, and ignoring the
        // sequence would give 0.
        EXPECT_EQ(shell.requests.size(), 1u);
    }

    settings::IniWriteInteger(u"Skriver_VisDialog"_s, 1);
    FakePrinter* printer = installFakePrinter();
    doubleClick(*form, form->Label14);
    // Each job notes "begin" once, so the count is the number of jobs started.
    EXPECT_EQ(printer->journal.count(u"begin"_s), 1) << printer->journal.join(u' ').toStdString();
    EXPECT_FALSE(form->Panel2->isEnabled()) << "no link's double-click reaches the title's";
}

// The log file shows every line of the run: saved first, replaced rather than added to.
TEST_F(SysInfoForm, TheLogFileIsSavedBeforeItOpens) {
    textfiles::LogMessage(u"START: en linje"_s);
    auto form = shownForm();
    ShellRecorder shell;
    QList<QByteArray> seen;
    // Runs at the moment of the request. Reading the file after the click would also succeed if it
    // had been saved too late for the program that opens it.
    shell.onRequest = [&](const ShellRequest& request) {
        QFile file(request.target);
        seen.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<mangler>"));
    };
    click(*form, form->eLogfil);
    // The second click saves again over the file from the first; appending would make the line
    // appear twice.
    click(*form, form->eLogfil);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].contains("START: en linje")) << seen[0].toStdString();
    EXPECT_EQ(seen[1], seen[0]) << "the same lines, not twice";
    // The comparison above shows that the second saving added nothing; this one shows that the
    // first did not hold the line twice either.
    EXPECT_EQ(seen[0].count("START: en linje"), 1);
}

TEST_F(SysInfoForm, UtskriftPrintsTheTestPage) {
    FakePrinter* printer = installFakePrinter();
    // Another page is installed first. The job must print the test page all the same, so the link
    // has to choose the page itself and cannot rely on what was set before.
    printing::SetPageDrawProc([] { printing::TextAt(0, 0, u"en annen side"_s); });
    auto form = shownForm();
    click(*form, form->Label14);
    EXPECT_TRUE(printer->journal.contains(u"begin"_s));
    EXPECT_TRUE(printer->journal.contains(u"end"_s));
    EXPECT_EQ(printer->jobCanvas.texts().value(0), u"Test utskrift"_s);
    EXPECT_FALSE(printer->jobCanvas.texts().contains(u"en annen side"_s));
}

TEST_F(SysInfoForm, ForhandsvisningAndTheVersionPreviewTheTestPage) {
    auto form = shownForm();
    for (ui::ClickLabel* control : {form->Label19, form->PennfareLabel}) {
        SCOPED_TRACE(control->text().toStdString());
        // Reset in each round together with the preview window, so that the second link cannot
        // pass on what the first one left behind.
        printing::SetPageDrawProc([] {});
        ui::DestroyPrintForm();
        click(*form, control);
        ASSERT_NE(ui::PrintForm(), nullptr);
        EXPECT_TRUE(ui::PrintForm()->isVisible());
        EXPECT_FALSE(ui::PrintForm()->isModal());
        const printing::DrawProc proc = printing::PageDrawProc();
        // Two function wrappers cannot be compared, so the plain function pointer inside is
        // fetched. target() gives null if something else is stored, such as the lambda set above,
        // and that has to be ruled out before the pointer is read.
        ASSERT_NE(proc.target<void (*)()>(), nullptr);
        EXPECT_EQ(*proc.target<void (*)()>(), &printing::TestPage);
    }
}

TEST_F(SysInfoForm, DoubleClickOnTheLogoPutsTheShortcutOnTheDesktop) {
    // The desktop folder has to exist before the shortcut can be written into it.
    env.mkdir(u"home/Skrivebord"_s);
    auto form = shownForm();
    // Named after the program file with ".URL" added: a program called "flett" would give
    // "flett.URL".
    const QString shortcut = env.path(u"home/Skrivebord/"_s) +
                             QFileInfo(platform::ProgramFilePath()).fileName() + u".URL"_s;
    QTest::mouseClick(form->Image1, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(shortcut)) << "a single click does nothing";
    QTest::mouseDClick(form->Image1, Qt::LeftButton);
    QFile file(shortcut);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The shortcut takes its icon from the program file, so the full path is expected and not only
    // the name.
    EXPECT_TRUE(
        file.readAll().contains("IconFile=" + QFile::encodeName(platform::ProgramFilePath())));
}

// The switches are reached only by a double-click on the title, and then act on the shell at
// once with their new state; nothing shows their tab.
TEST_F(SysInfoForm, TheShellSwitchesActOnlyOnceTheTitleIsDoubleClicked) {
    QStringList calls;
    // Kept in a variable because the replacement lasts only as long as this object. It is declared
    // after the list the shell writes to, and so goes before it.
    auto installed =
        platform::InstalledDesktopShell().replace(std::make_shared<RecordingDesktopShell>(&calls));
    auto form = shownForm();
    // The order here has to match the expected calls at the end, where each box accounts for two
    // entries in turn.
    const QList<QCheckBox*> boxes = {form->cWinTast, form->cWinDisTask,  form->cWinStartKnapp,
                                     form->cWinTray, form->cWinShowTask, form->cWinDesktop};
    // click() does nothing on a disabled button, and a box counts as disabled when the panel
    // around it is. The boxes therefore stay unticked as well, so the clicks further down start
    // from off.
    for (QCheckBox* box : boxes)
        box->click();
    EXPECT_TRUE(calls.isEmpty()) << "the panel is disabled";

    QTest::mouseDClick(form->Label13, Qt::LeftButton);
    EXPECT_TRUE(form->Panel2->isEnabled());
    // Enabling the panel does not bring out its tab. The clicks below still work, since click()
    // does not need the box to be on screen.
    EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet6)));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    // Two clicks each: the first ticks the box, the second clears it, so both directions are seen
    // and the box ends as it began.
    for (QCheckBox* box : boxes) {
        box->click();
        box->click();
    }
    // The first box passes its state on as it is: ticked gives SetSystemKeysDisabled 1. The other
    // five lock or hide something while their calls enable or show it, so the state is turned
    // round: ticking "Sperr oppgavelinje" gives SetTaskbarEnabled 0.
    EXPECT_EQ(calls, (QStringList{u"SetSystemKeysDisabled 1"_s, u"SetSystemKeysDisabled 0"_s,
                                  u"SetTaskbarEnabled 0"_s, u"SetTaskbarEnabled 1"_s,
                                  u"SetStartButtonEnabled 0"_s, u"SetStartButtonEnabled 1"_s,
                                  u"SetTaskbarToolbarVisible 0"_s, u"SetTaskbarToolbarVisible 1"_s,
                                  u"SetTaskbarVisible 0"_s, u"SetTaskbarVisible 1"_s,
                                  u"SetDesktopIconsVisible 0"_s, u"SetDesktopIconsVisible 1"_s}));
}

TEST_F(SysInfoForm, ALogoLibjpegCannotReadLeavesThePictureEmpty) {
    TSysInfoForm form;
    ASSERT_FALSE(form.Image1->pixmap().isNull()) << "the compiled-in logo shows";
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(73, 73));
    const QByteArray logo = ui::SysInfoLogoJpeg().toByteArray();
    // Three ways to fail: a picture that breaks off after a third, four bytes with no picture
    // behind them, and plain text.
    for (const QByteArray& bad : {logo.left(logo.size() / 3), QByteArray("\xFF\xD8\xFF\xFF", 4),
                                  QByteArray("ikke et bilde")}) {
        // The good logo is loaded before each bad one, so an empty picture can only come from the
        // failed load, which must also clear what was shown.
        form.loadLogo(ui::SysInfoLogoJpeg());
        form.loadLogo(bad);
        EXPECT_TRUE(form.Image1->pixmap().isNull());
    }
    // The dialog must still open with an empty picture; a logo that cannot be read costs nothing
    // else.
    form.show();
    EXPECT_TRUE(form.isVisible());
}
