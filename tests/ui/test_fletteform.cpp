/*
 * Drives the main merge window and its companion windows through their real widgets, and checks
 * what comes out on the other side: result files, launched programs, message texts and the
 * personal settings file. A test usually sets a command line, builds the form, clicks or types,
 * and then reads the effects back through the fixture. The command line must be set before the
 * form is built, and browse answers must be queued before a browse button is clicked. Seams for
 * dialogs, launches and boxes keep the tests from waiting on a user. The last tests cover the
 * variable viewer, saved window placements and the arithmetic that keeps a frame within reach.
 */
#include "support/seams.h"
#include "support/testenv.h"

#include "platform/launcher.h"
#include "platform/platform.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "settings/placement.h"
#include "settings/settingsfile.h"
#include "sysinfo/programname.h"
#include "ui/fletteform.h"
#include "ui/mergepreview.h"
#include "ui/mergeprogress.h"
#include "ui/widgetwindow.h"
#include "ui/xmlvar.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <deque>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

// GoogleTest finds this printer by argument-dependent lookup in the namespace of QPoint, the
// global one. Moved into the unnamed namespace below it would not be found, and a failed
// comparison would no longer print as "(40, 50)".
void PrintTo(const QPoint& point, std::ostream* os) {
    *os << '(' << point.x() << ", " << point.y() << ')';
}

namespace {

// Answers the browse buttons from a script; records the folder each one started in.
struct ScriptedDialog : ui::OpenDialog {
    // Both pointers refer to lists held by the fixture, so a test can refill the script after the
    // form has taken ownership of the dialog.
    std::deque<std::optional<QString>>* answers;
    QStringList* startFolders;
    std::optional<QString> execute(QWidget*, const QString& initialDir) override {
        startFolders->append(initialDir);
        // An empty script would make front() undefined behaviour, so a test queues one answer for
        // each browse click it makes. std::nullopt stands for a cancelled dialog.
        auto answer = answers->front();
        answers->pop_front();
        return answer;
    }
};

// Each test gets its own environment, with one template and one data file that merge to "Hei Ola"
// when no test replaces them.
class MainForm : public UnitTest {
protected:
    MainForm() {
        env.stop();
        // The user name is changed between stop and start, not while the environment runs. The
        // helpers below read KARI.INI, this name in upper case, so the two must be changed
        // together.
        env.setEnv("USERNAME", "kari");
        env.start();
        env.write(u"work/mal.flettemal"_s, "Hei [k.navn]\n");
        // The text ends without a closing </r>, and the tests still expect one object k with navn
        // "Ola" from it.
        env.write(u"work/data.xml"_s,
                  "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<navn>Ola</navn>\n</k>\n");
    }

    void commandLine(const QStringList& args) {
        // The program path goes first, as in argv, so the switches start at index 1.
        platform::Arguments().set(QStringList{platform::ProgramFilePath()} + args);
    }
    // The options are taken at construction, so a command line set later does not reach this form.
    // The dialog points into the fixture, which outlives the forms the tests hold as local
    // variables.
    std::unique_ptr<ui::TFletteForm> makeForm() {
        auto form = std::make_unique<ui::TFletteForm>(CommandLineOptions());
        auto dialog = std::make_unique<ScriptedDialog>();
        dialog->answers = &answers;
        dialog->startFolders = &startFolders;
        form->setOpenDialog(std::move(dialog));
        return form;
    }
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }
    // Loads the file from disk on every call, so it sees what was really stored and not a value
    // still held in memory. A missing key and an empty value both compare equal to QString().
    QString personalValue(const QString& section, const QString& key) const {
        IniFile ini;
        ini.load(env.path(u"appdata/Morvikan/etc/KARI.INI"_s));
        return ini.value(section, key);
    }
    // Lets a test tell a section that was never written from one that merely lacks a key.
    QStringList personalSections() const {
        IniFile ini;
        ini.load(env.path(u"appdata/Morvikan/etc/KARI.INI"_s));
        return ini.sections();
    }

    std::deque<std::optional<QString>> answers;
    QStringList startFolders;
    LaunchRecorder launcher;
    // A reference into launcher, so it must be declared after it: members are initialised in
    // declaration order. Clearing launches clears the recorder itself.
    std::vector<platform::LaunchRequest>& launches = launcher.requests;
};

} // namespace

TEST_F(MainForm, LayoutFollowsTheDesign) {
    auto form = makeForm();
    EXPECT_EQ(form->centralWidget()->size(), QSize(497, 270));
    EXPECT_EQ(form->eFlettemal->geometry(), QRect(88, 24, 353, 21));
    EXPECT_EQ(form->eFletteData->geometry(), QRect(88, 89, 353, 21));
    EXPECT_EQ(form->eResultatfil->geometry(), QRect(88, 144, 353, 21));
    EXPECT_EQ(form->FlettMalKnapp->geometry(), QRect(448, 24, 25, 21));
    EXPECT_EQ(form->FletteDataKnapp->geometry(), QRect(448, 89, 25, 21));
    EXPECT_EQ(form->ResultatfilKnapp->geometry(), QRect(448, 144, 25, 21));
    EXPECT_EQ(form->BitBtn1->geometry(), QRect(168, 225, 75, 25));
    EXPECT_EQ(form->BitBtn2->geometry(), QRect(264, 225, 75, 25));
    EXPECT_EQ(form->BitBtn1->text(), u"Flett"_s);
    EXPECT_TRUE(form->BitBtn1->isDefault());
    EXPECT_EQ(form->BitBtn2->text(), u"&Avslutt"_s);
    // Each label becomes one string of text and position, for example "Flettemal@24,27", so one
    // comparison covers wording, place and the order in which findChildren yields them.
    QStringList labels;
    for (const QLabel* l : form->centralWidget()->findChildren<QLabel*>())
        labels.append(l->text() + u'@' + QString::number(l->x()) + u',' + QString::number(l->y()));
    EXPECT_EQ(labels,
              (QStringList{u"Flettemal@24,27"_s, u"Flettedata@24,92"_s, u"Resultatfil@24,147"_s}));
    // Tab order: the buttons first, then the boxes from the bottom up.
    const QList<QWidget*> order = {form->BitBtn1,      form->BitBtn2,      form->ResultatfilKnapp,
                                   form->eResultatfil, form->eFletteData,  form->FletteDataKnapp,
                                   form->eFlettemal,   form->FlettMalKnapp};
    QList<QWidget*> chain;
    QWidget* w = order.first();
    // The focus chain is a ring that also passes through widgets outside the list, so those are
    // skipped. The limit of 200 steps ends the walk even if an expected widget is missing from the
    // ring; the comparison then fails instead of the test hanging.
    for (int steps = 0; steps < 200 && chain.size() < order.size();
         ++steps, w = w->nextInFocusChain()) {
        if (order.contains(w) && !chain.contains(w))
            chain.append(w);
    }
    EXPECT_EQ(chain, order);
    form->show();
    EXPECT_EQ(form->windowTitle(), u"Morvikan Samflyt 5.36 (30.10.2011)"_s);
    EXPECT_EQ(form->minimumSize(), form->maximumSize()); // fixed size
}

TEST_F(MainForm, MenusHoldEveryCommand) {
    auto form = makeForm();
    QStringList menus;
    // Each menu is flattened to one line, its title followed by the entries joined with "|" and a
    // separator shown as "-". A moved, renamed or added command therefore changes the string.
    for (QAction* menu : form->menuBar()->actions()) {
        QStringList entries;
        for (QAction* item : menu->menu()->actions())
            entries.append(item->isSeparator() ? u"-"_s : item->text());
        menus.append(menu->text() + u": "_s + entries.join(u'|'));
    }
    EXPECT_EQ(menus, (QStringList{u"Handling: Vis mal|Vis data|Vis rapport|Forhåndsvis|-|Avslutt"_s,
                                  u"Hjelp: Oppstartparametere|Systeminformasjon|"
                                  u"Oppdater direkte fra internett"_s}));
}

TEST_F(MainForm, SwitchesFillTheBoxesAndFlettRunsTheMerge) {
    // The names are relative; the files are found, and the result is written, in the "work"
    // folder.
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    auto form = makeForm();
    EXPECT_EQ(form->eFlettemal->currentText(), u"mal.flettemal"_s);
    EXPECT_EQ(form->eFletteData->currentText(), u"data.xml"_s);
    EXPECT_EQ(form->eResultatfil->currentText(), u"ut.txt"_s);
    EXPECT_FALSE(form->batmode());
    EXPECT_EQ(sysinfo::ProgramName(), u"Samflyt"_s);
    form->show();
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut.txt"_s))); // nothing runs by itself
    // Changing the box after start shows that the merge takes its names from the boxes at the
    // click, not from the switches that first filled them.
    form->eResultatfil->setEditText(u"annet.txt"_s);
    form->BitBtn1->click();
    // The template ends its line with "\n" alone, while the result carries "\r\n".
    EXPECT_EQ(env.read(u"work/annet.txt"_s), QByteArray("Hei Ola\r\n"));
}

TEST_F(MainForm, BatchModeMergesInTheFirstShowAndEnds) {
    commandLine(
        {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"-b"_s});
    auto form = makeForm();
    ASSERT_TRUE(form->batmode());
    // The merge runs inside this call, with no event loop in between, which is why the result can
    // be read on the next line.
    form->show();
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("Hei Ola\r\n"));
    EXPECT_FALSE(form->batchFailed());
    EXPECT_TRUE(QuitRequested());
    // Destroying the form is not closing it: no close event is sent, so the code that stores the
    // placement on closing does not run.
    form.reset();
    // A batch run that ends normally stores no placement.
    EXPECT_FALSE(personalSections().contains(u"VINDU-Fletteform"_s));

    // No template called "ingen" exists, so this run takes the failing path. Unlike the good run,
    // it goes through a close of the form and so leaves a placement section behind.
    commandLine({u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-b"_s});
    auto failing = makeForm();
    failing->show();
    EXPECT_FALSE(failing->isVisible()); // bryt closed it
    EXPECT_TRUE(failing->batchFailed());
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(personalSections().contains(u"VINDU-Fletteform"_s)) << "closing stores it";
}

// Started with "--alle", "Flett" and a batch run merge every object, each into its own result.
TEST_F(MainForm, WithAlleFlettMergesEveryObject) {
    // Two objects replace the default one, so numbering and order can both be seen: Ola must land
    // in the first file and Kari in the second.
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<navn>Ola</navn>\n</k>\n"
                                  "<k>\n<navn>Kari</navn>\n</k>\n</r>\n");
    commandLine(
        {u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"--alle"_s});
    auto form = makeForm();
    form->show();
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut-1.txt"_s))); // nothing runs by itself
    form->BitBtn1->click();
    EXPECT_EQ(env.read(u"work/ut-1.txt"_s), QByteArray("Hei Ola\r\n"));
    EXPECT_EQ(env.read(u"work/ut-2.txt"_s), QByteArray("Hei Kari\r\n"));
    // The number goes before the extension, ut.txt becoming ut-1.txt and ut-2.txt, and the plain
    // name itself is not written.
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut.txt"_s)));
    form.reset();

    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"batch.txt"_s,
                 u"--alle"_s, u"-b"_s});
    // The result name differs from the first half, so a file left by the window run cannot satisfy
    // the check on the batch run.
    auto batch = makeForm();
    batch->show();
    EXPECT_EQ(env.read(u"work/batch-2.txt"_s), QByteArray("Hei Kari\r\n"));
    EXPECT_FALSE(batch->batchFailed());
    EXPECT_TRUE(QuitRequested());
}

TEST_F(MainForm, BrowsingFillsTheBoxAndTheRecentList) {
    auto form = makeForm();
    // This file is never written to disk, so neither the box nor the recent list may depend on the
    // picked file existing.
    const QString mal = env.path(u"work/brev.flettemal"_s);
    // One answer for each of the three clicks that follow: a cancel, then the same file twice.
    answers = {std::nullopt, mal, mal};
    form->FlettMalKnapp->click(); // cancelled: nothing changes
    EXPECT_EQ(form->eFlettemal->currentText(), QString());
    EXPECT_EQ(form->eFlettemal->count(), 0);
    EXPECT_EQ(settings::GetRecentFile(u".flettemal"_s, 1), QString());
    form->FlettMalKnapp->click();
    form->FlettMalKnapp->click(); // the same file twice is listed twice
    EXPECT_EQ(form->eFlettemal->currentText(), mal);
    // The box gains an entry per pick, but the stored recent list keeps the name once, so its
    // second place stays empty.
    EXPECT_EQ(items(form->eFlettemal), (QStringList{mal, mal}));
    EXPECT_EQ(settings::GetRecentFile(u".flettemal"_s, 1), mal);
    EXPECT_EQ(settings::GetRecentFile(u".flettemal"_s, 2), QString());
    // The first start folder is the one from the cancelled click; a dialog records where it opened
    // before it gives its answer.
    EXPECT_EQ(startFolders.first(), settings::morvikanpath(u"data\\maler"_s));

    // Assigning replaces the whole script, which the three clicks above have used up. The next
    // three answers go to the result button once and the data button twice.
    answers = {env.path(u"work/ut.fletteresultat"_s), env.path(u"work/KUNDER.XML"_s),
               env.path(u"work/kunder.csv"_s)};
    form->ResultatfilKnapp->click();
    EXPECT_EQ(startFolders.last(), settings::morvikanpath(u"data\\docs"_s));
    form->FletteDataKnapp->click();
    form->FletteDataKnapp->click();
    EXPECT_EQ(settings::GetRecentFile(u".fletteresultat"_s, 1),
              env.path(u"work/ut.fletteresultat"_s));
    // A data file is listed under its own extension; letter case makes no other list.
    EXPECT_EQ(settings::GetRecentFile(u".xml"_s, 1), env.path(u"work/KUNDER.XML"_s));
    EXPECT_EQ(settings::GetRecentFile(u".csv"_s, 1), env.path(u"work/kunder.csv"_s));

    // The next start offers the lists again; the newest name comes twice.
    auto next = makeForm();
    next->show();
    EXPECT_EQ(items(next->eFlettemal), (QStringList{mal, mal}));
    // The .csv file was picked last, yet the data box offers only the .xml name.
    EXPECT_EQ(items(next->eFletteData),
              (QStringList{env.path(u"work/KUNDER.XML"_s), env.path(u"work/KUNDER.XML"_s)}));
    EXPECT_EQ(next->eFlettemal->currentText(), QString()); // the edit texts stay as they were
}

TEST_F(MainForm, ThePositionIsRestoredAndSaved) {
    auto form = makeForm();
    form->move(40, 50);
    // The form has not been shown; close() still sends the close event, and that is what stores
    // the placement.
    form->close();
    EXPECT_EQ(personalValue(u"VINDU-Fletteform"_s, u"Left"_s), u"40"_s);
    EXPECT_EQ(personalValue(u"VINDU-Fletteform"_s, u"Top"_s), u"50"_s);
    EXPECT_EQ(personalValue(u"VINDU-Fletteform"_s, u"Diverse"_s), QString());
    auto again = makeForm();
    // The position is already in place before show(), so it is restored while the form is being
    // built.
    EXPECT_EQ(again->pos(), QPoint(40, 50));
    EXPECT_EQ(again->centralWidget()->size(), QSize(497, 270)); // position only
    QuitRequested();
}

TEST_F(MainForm, ShowCommandsHandOverTheFileNames) {
    auto form = makeForm();
    form->Vismal1->trigger(); // empty names open nothing
    form->Visrapport1->trigger();
    EXPECT_TRUE(launches.empty());

    // The name begins with a dash and holds spaces, a semicolon and "$(x)". It must arrive as one
    // unchanged argument, neither split nor expanded.
    const QString odd = env.path(u"work/-rare; navn $(x).flettemal"_s);
    // The files have to exist, since a missing one gives a message instead of a launch. The empty
    // ut.txt shows that existence is enough, whatever the size.
    env.write(u"work/-rare; navn $(x).flettemal"_s, "x");
    form->eFlettemal->setEditText(odd);
    form->eResultatfil->setEditText(env.path(u"work/ut.txt"_s));
    env.write(u"work/ut.txt"_s, "");
    form->Vismal1->trigger();
    form->Visrapport1->trigger();
    // ASSERT stops the test here if a launch is missing, as the lines below index into the list.
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].arguments, QStringList{odd});
    EXPECT_EQ(launches[1].arguments, QStringList{env.path(u"work/ut.txt"_s)});

    form->Oppstartparametere1->trigger();
    EXPECT_EQ(launches.back().arguments, QStringList{u"http://www.morvikan.no/doc/samflyt.htm"_s});
    // The setting replaces the site part of the address while the page path stays the same. The
    // same form picks it up, so it is read at each click and not once at start.
    settings::IniWriteString(u"Nettsted"_s, u"https://hjelp.example/"_s);
    form->Oppstartparametere1->trigger();
    EXPECT_EQ(launches.back().arguments, QStringList{u"https://hjelp.example/doc/samflyt.htm"_s});
}

// A "Flett" that cannot run says why in the form's failure box and then closes the form, as bryt
// does; the session's last merge failed. A batch says it on standard error and shows nothing.
TEST_F(MainForm, AFailedFlettShowsWhyBeforeTheFormCloses) {
    // Both reasons in the second case form one string, joined by the line separator U+2028, so the
    // list holds a single message and the user sees a single box.
    const struct {
        const char* name;
        QStringList args;
        QStringList messages;
    } cases[] = {
        {"no template",
         {u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s},
         {u"FEIL: Finner ikke kildefil for samflyt!"_s}},
        {"neither file",
         {u"-m"_s, u"ingen"_s, u"-d"_s, u"heller.xml"_s, u"-r"_s, u"ut.txt"_s},
         {u"FEIL: Finner ikke kildefil for samflyt!\u2028"
          u"FEIL: Finner ikke fil med fletteinformasjon!"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.messages.clear();
        commandLine(c.args);
        auto form = makeForm();
        form->show();
        bool overTheForm = false;
        // The replacement notes whether the form is visible at the very moment the box would
        // appear; checked after the click, the form is already closed. It appends to env.messages
        // itself, so the check below still has a list to compare. It is declared after the form it
        // captures and is therefore destroyed first.
        const auto sink = platform::MessageBox().replace([&](const QString& text) {
            env.messages.append(text);
            overTheForm = form->isVisible();
        });
        form->BitBtn1->click();
        EXPECT_TRUE(form->lastMergeFailed());
        EXPECT_TRUE(overTheForm) << "the box comes before the form closes";
        EXPECT_FALSE(form->isVisible()); // bryt closed it
        EXPECT_EQ(env.messages, c.messages);
        EXPECT_EQ(form->notice(), QString());
        QuitRequested();
    }
    // The next good merge clears it.
    env.messages.clear();
    // Starts from a failure again, so the flag has something to be cleared from.
    commandLine({u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    auto form = makeForm();
    form->show();
    form->BitBtn1->click();
    // The failed merge closed the form but did not destroy it, so the same object can be shown and
    // used again.
    form->show();
    form->eFlettemal->setEditText(u"mal.flettemal"_s);
    form->BitBtn1->click();
    EXPECT_FALSE(form->lastMergeFailed());
    QuitRequested();

    // Batch: standard error only, no box.
    env.errors.clear();
    env.messages.clear();
    commandLine({u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-b"_s});
    auto batch = makeForm();
    batch->show();
    EXPECT_TRUE(env.messages.isEmpty());
    EXPECT_EQ(env.errors, QStringList{u"FEIL: Finner ikke kildefil for samflyt!"_s});
    EXPECT_TRUE(batch->batchFailed());
    QuitRequested();
}

// A merge that worked says on the form where its result went; an edit of a box clears it.
TEST_F(MainForm, AGoodFlettLeavesANoticeThatAnEditClears) {
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s,
                 env.path(u"work/brev.txt"_s)});
    auto form = makeForm();
    form->show();
    EXPECT_EQ(form->notice(), QString());
    form->BitBtn1->click();
    EXPECT_TRUE(env.messages.isEmpty());
    // Only the start of the text is compared, since what follows "kl. " is not fixed by the test.
    // The box holds a full path, but the notice gives the bare file name.
    EXPECT_TRUE(form->notice().startsWith(u"Skrevet: brev.txt kl. "_s))
        << form->notice().toStdString();
    for (QComboBox* box : {form->eFlettemal, form->eFletteData, form->eResultatfil}) {
        // Every round needs a fresh notice, because the edit in the round before cleared it.
        form->BitBtn1->click();
        ASSERT_FALSE(form->notice().isEmpty());
        // End puts the cursor after the last character, so Backspace is sure to delete something
        // and count as an edit: "data.xml" becomes "data.xm".
        QTest::keyClick(box->lineEdit(), Qt::Key_End);
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        EXPECT_EQ(form->notice(), QString());
        QTest::keyClick(box->lineEdit(), Qt::Key_T); // back as it was, near enough
        // The typed "t" gives "data.xmt", so the exact name is put back here; otherwise the merge
        // in the next round would fail.
        box->setEditText(box == form->eFlettemal    ? u"mal.flettemal"_s
                         : box == form->eFletteData ? u"data.xml"_s
                                                    : env.path(u"work/brev.txt"_s));
    }
    // A failed merge leaves no notice of the one before.
    form->BitBtn1->click();
    form->eFletteData->setEditText(u"ingen.xml"_s);
    form->show();
    form->BitBtn1->click();
    EXPECT_EQ(form->notice(), QString());
    QuitRequested();
}

// From the window, a run over every object ends in a summary of what was written where, and
// "Vis rapport" then opens the results' folder.
TEST_F(MainForm, EveryObjectFromTheWindowEndsInASummaryAndVisRapportOpensTheFolder) {
    env.write(u"work/data.xml"_s,
              "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<navn>Ola</navn>\n</k>\n"
              "<k>\n<navn>Kari</navn>\n</k>\n<k>\n<navn>Per</navn>\n</k>\n</r>\n");
    // The results go to a folder of their own, so opening the folder can be told apart from
    // opening a file in "work".
    env.mkdir(u"work/ut"_s);
    struct Shown {
        QString text, folder;
    };
    // Declared before the box replacement that writes to it, so it outlives the lambda holding the
    // reference.
    std::vector<Shown> shown;
    const auto box = ui::EveryObjectSummaryBox().replace(
        [&](QWidget*, const QString& text, const QString& folder) {
            shown.push_back({text, folder});
        });
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s,
                 env.path(u"work/ut/brev.txt"_s), u"--alle"_s});
    auto form = makeForm();
    form->show();
    form->BitBtn1->click();
    ASSERT_EQ(shown.size(), 1u);
    const QString folder = env.path(u"work/ut"_s);
    EXPECT_EQ(shown[0].folder, folder);
    // With three objects the summary gives only the first and last names, brev-1.txt and
    // brev-3.txt, not the whole list.
    EXPECT_EQ(shown[0].text, u"3 av 3 resultatfiler skrevet i "_s + folder +
                                 u".\nFra brev-1.txt til brev-3.txt."_s);
    EXPECT_FALSE(form->lastMergeFailed());
    EXPECT_TRUE(env.messages.isEmpty());
    // After a run over every object this command passes on the folder; after a single merge it
    // passes on the result file.
    form->Visrapport1->trigger();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].arguments, QStringList{folder});

    // What stopped the run is in the summary, not in a box of its own.
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<navn>Ola</navn>\n</k>\n"
                                  "<k>\n<navn>Kari</navn>\n");
    form->BitBtn1->click();
    ASSERT_EQ(shown.size(), 2u);
    // Only the beginning is compared; the wording after the object number is left open.
    EXPECT_TRUE(shown[1].text.startsWith(u"1 av 2 resultatfiler skrevet i "_s + folder +
                                         u".\nbrev-1.txt.\nFeil: Objekt nr. 2 i "_s))
        << shown[1].text.toStdString();
    EXPECT_TRUE(env.messages.isEmpty());
    EXPECT_TRUE(form->lastMergeFailed());

    // Nothing written: no folder to speak of or to open.
    form->eResultatfil->setEditText(QString());
    form->BitBtn1->click();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].folder, QString());
    EXPECT_TRUE(shown[2].text.startsWith(u"Ingen resultatfiler er skrevet.\nFeil: Med --alle må "
                                         u"resultatfilen oppgis"_s))
        << shown[2].text.toStdString();
    // Removes the folder launch recorded earlier, without which the check for an empty list could
    // not hold.
    launches.clear();
    form->Visrapport1->trigger();
    EXPECT_TRUE(launches.empty());
    QuitRequested();
}

// "Forhåndsvis" shows object k of N, steps with its buttons, marks what is unfilled and writes
// nothing; opened again it reads the data file afresh.
TEST_F(MainForm, ThePreviewStepsThroughTheObjects) {
    // Two fields in the template but only one in the second object: that leaves [k.by] unfilled
    // when Kari is shown.
    env.write(u"work/mal.flettemal"_s, "Hei [k.navn] [k.by]\n");
    env.write(u"work/data.xml"_s,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n<k>\n"
              "<navn>Ola</navn>\n<by>Bø</by>\n</k>\n<k>\n<navn>Kari</navn>\n</k>\n</r>\n");
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    auto form = makeForm();
    form->show();
    form->Forhandsvis1->trigger();
    // The preview is a child of the form, so it is found through the form and destroyed with it.
    auto* preview = form->findChild<ui::MergePreviewWindow*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->Tekst->toPlainText(), u"Hei Ola Bø"_s);
    EXPECT_EQ(preview->Teller->text(), u"1 av 2"_s);
    // The buttons stop at the ends instead of wrapping round: Forrige is off at the first object
    // and Neste at the last.
    EXPECT_FALSE(preview->Forrige->isEnabled());
    preview->Neste->click();
    EXPECT_EQ(preview->Tekst->toPlainText(), u"Hei Kari [k.by]"_s);
    EXPECT_EQ(preview->Teller->text(), u"2 av 2"_s);
    EXPECT_FALSE(preview->Neste->isEnabled());
    // The unfilled token is marked, the filled text is not.
    QTextCursor at(preview->Tekst->document());
    // charFormat() describes the character before the cursor. In "Hei Kari [k.by]" position 10
    // looks at index 9, the "[", and position 5 at index 4, the "K".
    at.setPosition(10);
    EXPECT_NE(at.charFormat().background(), QBrush()) << "[k.by] is marked";
    at.setPosition(5);
    EXPECT_EQ(at.charFormat().background(), QBrush());
    preview->Forrige->click();
    EXPECT_EQ(preview->Teller->text(), u"1 av 2"_s);
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut.txt"_s)));

    // One object now replaces two, so the reread shows in both the text and the count, "1 av 1".
    env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<navn>Per</navn>\n</k>\n");
    form->Forhandsvis1->trigger();
    // The second trigger reuses the open window instead of adding another, which is why the
    // pointer taken earlier can still be read.
    EXPECT_EQ(form->findChildren<ui::MergePreviewWindow*>().size(), 1);
    EXPECT_EQ(preview->Tekst->toPlainText(), u"Hei Per [k.by]"_s);
    EXPECT_EQ(preview->Teller->text(), u"1 av 1"_s);
    EXPECT_TRUE(env.messages.isEmpty());
    QuitRequested();
}

// A file the desktop cannot open is said in words, not handed over.
TEST_F(MainForm, AFileThatIsNotThereIsSaidInsteadOfOpened) {
    auto form = makeForm();
    form->eFlettemal->setEditText(env.path(u"work/borte.flettemal"_s));
    form->Vismal1->trigger();
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(env.messages, QStringList{u"Finner ikke "_s + env.path(u"work/borte.flettemal"_s) +
                                        u", så den kan ikke vises."_s});
    launcher.answer = false; // there, but nothing could start
    form->eFlettemal->setEditText(env.path(u"work/mal.flettemal"_s));
    form->Vismal1->trigger();
    // last() is used because the message about the missing file is still in the list.
    EXPECT_EQ(env.messages.last(),
              u"Skrivebordet kunne ikke åpne "_s + env.path(u"work/mal.flettemal"_s) + u'.');
}

TEST_F(MainForm, UpdateHandsOverAndEnds) {
    auto form = makeForm();
    form->show();
    // The launch and the request to quit both happen within this trigger.
    form->Oppdaterdirektefrainternett1->trigger();
    // No updater in "bin": the one beside the program is started, as a program.
    const QString folder = platform::WithSeparator(QFileInfo(platform::ProgramFilePath()).path());
    // The whole request is compared: the updater's full path, the program's own path as its only
    // argument, and the program's folder with a trailing separator.
    EXPECT_EQ(launches, (std::vector<platform::LaunchRequest>{
                            {folder + u"oppdater.exe"_s, {platform::ProgramFilePath()}, folder}}));
    EXPECT_TRUE(QuitRequested());
    form.reset();
    EXPECT_FALSE(personalSections().contains(u"VINDU-Fletteform"_s)) << "ending is no closing";
}

// Enter in any of the three boxes runs "Flett"; Enter in an open drop-down list only picks the
// name. The form opens with the focus on "Flett".
TEST_F(MainForm, EnterMergesAndTheFormOpensOnFlett) {
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s});
    auto form = makeForm();
    form->show();
    // focusWidget() asks the form which child has its focus, and so gives an answer even when the
    // window is not the active one.
    EXPECT_EQ(form->focusWidget(), form->BitBtn1);
    for (QComboBox* box : {form->eFlettemal, form->eFletteData, form->eResultatfil}) {
        // The address of the box makes the name different in each round, so a file from an earlier
        // round cannot pass for this one.
        const QString result = u"ut-"_s + box->objectName() + QString::number(quintptr(box));
        form->eResultatfil->setEditText(result);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(env.read(u"work/"_s + result), QByteArray("Hei Ola\r\n")) << "Enter in a box";
    }

    // The box has no earlier entries, so the added name is row 0, the row selected in the list
    // below. The typed text differs from it to show which of the two wins.
    form->eResultatfil->addItem(u"valgt.txt"_s);
    form->eResultatfil->setEditText(u"skrevet.txt"_s);
    form->eResultatfil->showPopup();
    QAbstractItemView* list = form->eResultatfil->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->eResultatfil->currentText(), u"valgt.txt"_s);
    // read() gives "<missing>" for a file that is not there. Both names are checked, since a merge
    // started by mistake could have used the old text or the new.
    EXPECT_EQ(env.read(u"work/valgt.txt"_s), QByteArray("<missing>"));
    EXPECT_EQ(env.read(u"work/skrevet.txt"_s), QByteArray("<missing>"));
}

// Adds nothing to the fixture; it only gathers these tests under a suite name of their own.
class Viewer : public MainForm {};

TEST_F(Viewer, ShowsEveryVariableOfTheLastRead) {
    auto form = makeForm();
    ui::TXMLVariabelForm viewer;
    // The form is given an address only. The viewer belongs to the test, and Vis data fills and
    // shows that same object.
    form->setVariableViewer(&viewer);
    EXPECT_EQ(viewer.size(), QSize(284, 453));
    EXPECT_EQ(viewer.VarGrid->rowCount(), 256);
    EXPECT_EQ(viewer.VarGrid->columnCount(), 2);
    EXPECT_EQ(viewer.VarGrid->columnWidth(0), 130);
    EXPECT_FALSE(viewer.VarGrid->horizontalHeader()->isVisible());
    EXPECT_EQ(viewer.VarGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(viewer.isVisible());

    form->eFletteData->setEditText(u"data.xml"_s);
    form->Visdata1->trigger();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle(), u"k"_s);
    EXPECT_EQ(viewer.VarGrid->item(0, 0)->text(), u"k.navn"_s);
    EXPECT_EQ(viewer.VarGrid->item(0, 1)->text(), u"Ola"_s);
    // Unused rows hold an item with empty text, not a null item, so text() can be called on them.
    EXPECT_EQ(viewer.VarGrid->item(1, 0)->text(), QString());

    // A data file that cannot be opened: empty grid, the caption stays.
    form->eFletteData->setEditText(u"ingen.xml"_s);
    form->Visdata1->trigger();
    EXPECT_EQ(viewer.windowTitle(), u"k"_s);
    EXPECT_EQ(viewer.VarGrid->item(0, 0)->text(), QString());
}

TEST_F(Viewer, VisDataBringsAnOpenViewerToTheFront) {
    auto form = makeForm();
    ui::TXMLVariabelForm viewer;
    form->setVariableViewer(&viewer);
    form->eFletteData->setEditText(u"data.xml"_s);
    form->show();
    form->Visdata1->trigger();
    // Activation arrives later from the window system, so it is waited for. The assertions here
    // matter: unless the main form really takes over in between, the last check would pass without
    // the viewer being raised.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Visdata1->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&viewer));
}

// Closing the main form ends the program; the open viewer is not closed on the way, so its
// placement is not stored.
TEST_F(Viewer, ClosingTheMainFormStoresOnlyItsOwnPlacement) {
    auto form = makeForm();
    ui::TXMLVariabelForm viewer;
    form->setVariableViewer(&viewer);
    form->show();
    viewer.show();
    // "Avslutt" closes the form, in contrast to the update command, which ends the program without
    // storing a placement.
    form->BitBtn2->click();
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(viewer.isVisible());
    const QStringList sections = personalSections();
    EXPECT_TRUE(sections.contains(u"VINDU-Fletteform"_s));
    EXPECT_FALSE(sections.contains(u"VINDU-XMLVariabelform"_s));
}

// Left, Top, Width and Height all describe the outer frame, as the placement of a window always
// has; a frame pulled back from beyond the screen's edge keeps all of it on the screen.
TEST_F(Viewer, PlacementMeansTheOuterFrame) {
    QWidget window;
    window.resize(300, 200);
    window.move(40, 50);
    window.show();
    // The size of the frame is known only once the window system has put the window on screen;
    // read earlier, it could equal the bare content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    // Without a frame the outer and inner sizes are the same, and the checks below could not tell
    // them apart.
    if (frame.size() == window.size())
        GTEST_SKIP() << "this platform draws no window frame";
    ui::WidgetWindow placed(&window);
    EXPECT_EQ(placed.left(), frame.x());
    EXPECT_EQ(placed.top(), frame.y());
    EXPECT_EQ(placed.width(), frame.width());
    EXPECT_EQ(placed.height(), frame.height());

    settings::SaveFormPlacement(placed, u"Prove"_s, QString());
    EXPECT_EQ(personalValue(u"VINDU-Prove"_s, u"Width"_s), QString::number(frame.width()));
    EXPECT_EQ(personalValue(u"VINDU-Prove"_s, u"Height"_s), QString::number(frame.height()));
    // The setters take outer sizes too, so the frame grows by exactly 20 and 10 and its border is
    // not added a second time.
    placed.setWidth(frame.width() + 20);
    placed.setHeight(frame.height() + 10);
    EXPECT_EQ(window.frameGeometry().size(), frame.size() + QSize(20, 10));

    const QSize screen = placed.screenSize();
    // Writing through a Group directly is done between opening and closing the user settings.
    settings::OpenUserSettings();
    settings::Group(settings::SettingsFile::Personal, u"VINDU-Prove"_s)
        .writeInteger(u"Left"_s, screen.width() + 5);
    settings::CloseUserSettings();
    QString onlyPosition = u"OnlyPos"_s;
    settings::RestoreFormPlacement(placed, u"Prove"_s, onlyPosition);
    // QRect::right() is left + width - 1. On a screen 1280 wide a frame of 320 must start at 960
    // to end at 1279, the last column.
    EXPECT_EQ(window.frameGeometry().right(), screen.width() - 1);
}

// A data file whose object has no name leaves the caption empty (the title bar itself is looked
// at in test_desktop).
TEST_F(Viewer, WithoutAnObjectNameTheCaptionIsEmpty) {
    env.write(u"work/uten.xml"_s, "<rot>\n<k>\n<a>1</a>\n</k>\n"); // no declaration: no object
    auto form = makeForm();
    ui::TXMLVariabelForm viewer;
    form->setVariableViewer(&viewer);
    form->eFletteData->setEditText(u"uten.xml"_s);
    form->Visdata1->trigger();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle(), QString());
    // The native window handle exists only once the widget has been shown. Its title is checked as
    // well, because that is the text given to the window system.
    ASSERT_NE(viewer.windowHandle(), nullptr);
    EXPECT_EQ(viewer.windowHandle()->title(), QString());

    // A named object afterwards shows that the empty caption does not stick.
    form->eFletteData->setEditText(u"data.xml"_s);
    form->Visdata1->trigger();
    EXPECT_EQ(viewer.windowTitle(), u"k"_s);
}

// Whatever a placement holds, the frame goes where the window system can put it and, on a
// desktop with any room, where the user can reach it; a frame that touches the desktop stays.
TEST(WindowPlacement, AFrameIsKeptWhereTheUserCanReachIt) {
    const QRect desktop(0, 0, 1280, 800);
    const QSize frame(499, 309);
    // The extremes of int would overflow if a right or bottom edge were added up in int, so these
    // cases also demand wider or limited arithmetic.
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        QPoint stored;
        QSize size;
        QRect desktop;
        QPoint expected;
    };
    // A frame 499 wide stored at -498 covers column 0 and stays, while at -499 it ends at column
    // -1 and is moved. Off the far side it is set against the edge: 1280 - 499 = 781 and 800 - 309
    // = 491. A frame of 2000 does not fit, 1280 - 2000 being negative, so its left edge goes to 0.
    // On a desktop that starts at -1280 the left limit is -1280, not 0.
    const Case cases[] = {
        {{200, 150}, frame, desktop, {200, 150}},
        {{-40, -5}, frame, desktop, {-40, -5}},     // partly off the screen: as stored
        {{-498, 799}, frame, desktop, {-498, 799}}, // one pixel still on it
        {{-499, 10}, frame, desktop, {0, 10}},      // none: onto the screen
        {{1280, 800}, frame, desktop, {781, 491}},  // at the edge, so off it
        {{kMin, kMin}, frame, desktop, {0, 0}},
        {{kMax, kMax}, frame, desktop, {781, 491}},
        {{kMin, 300}, QSize(kMax, kMax), desktop, {-32767, 300}}, // covers the desktop
        {{5000, 10}, QSize(2000, 100), desktop, {0, 10}},
        {{-3000, 10}, frame, QRect(-1280, 0, 2560, 800), {-1280, 10}},
        // A screen without room: only the window system's 16-bit coordinates hold.
        {{kMin, kMax}, frame, QRect(), {-32767, 32767}},
        {{100, -5}, frame, QRect(0, 0, 0, 0), {100, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.x()) + ',' + std::to_string(c.stored.y()));
        // The limit of -32767 has to come before the test for touching the desktop. From the
        // lowest int, a frame as wide as the highest int would end left of column 0 and be moved
        // to 0; from -32767 it covers the desktop and stays, as the table expects.
        EXPECT_EQ(ui::ReachableFramePosition(c.stored, c.size, c.desktop), c.expected);
    }
}

// The whole way from the settings file: stored positions beyond any screen open the window on
// the screen, and what is stored at closing is where it was.
TEST_F(Viewer, AStoredPlacementBeyondAnyScreenOpensOnTheScreen) {
    const std::pair<const char*, const char*> cases[] = {
        {"-2147483648", "-2147483648"}, {"2147483647", "2147483647"}, {"$80000000", "-40000"}};
    for (const auto& [left, top] : cases) {
        SCOPED_TRACE(left);
        settings::OpenUserSettings();
        const settings::Group window(settings::SettingsFile::Personal, u"VINDU-XMLVariabelform"_s);
        // Written as text, so that the values reach the file exactly as listed, including the one
        // with a "$" in front.
        window.writeString(u"Left"_s, QLatin1String(left));
        window.writeString(u"Top"_s, QLatin1String(top));
        settings::CloseUserSettings();
        ui::TXMLVariabelForm viewer;
        viewer.show();
        // virtualGeometry() spans all the screens of the desktop, so a window on a second screen
        // also counts as visible.
        const QRect screen = viewer.screen()->virtualGeometry();
        EXPECT_TRUE(screen.intersects(viewer.frameGeometry()))
            << viewer.x() << ',' << viewer.y() << " on " << screen.width() << 'x'
            << screen.height();
        viewer.close();
        // Closing stores the position the window really had, which replaces the impossible values
        // written above.
        EXPECT_EQ(personalValue(u"VINDU-XMLVariabelform"_s, u"Left"_s).toInt(), viewer.x());
        EXPECT_EQ(personalValue(u"VINDU-XMLVariabelform"_s, u"Top"_s).toInt(), viewer.y());
    }
}

TEST_F(Viewer, KeepsItsPlaceAndIsOnlyHiddenWhenClosed) {
    {
        // The inner block ends this viewer before the next one is built, so the second can know
        // the position only from the settings file.
        ui::TXMLVariabelForm viewer;
        viewer.show();
        viewer.move(120, 130);
        viewer.close();
        EXPECT_FALSE(viewer.isVisible());
        viewer.show(); // still there
        EXPECT_TRUE(viewer.isVisible());
        // hide() sends no close event, so the stored placement is still the one from the close at
        // (120, 130).
        viewer.hide();
    }
    EXPECT_EQ(personalValue(u"VINDU-XMLVariabelform"_s, u"Left"_s), u"120"_s);
    ui::TXMLVariabelForm again;
    // Restored during construction, before any show().
    EXPECT_EQ(again.pos(), QPoint(120, 130));
}
