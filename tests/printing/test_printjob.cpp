/*
 * Runs whole print jobs against a fake printer that writes each step in a journal, and then real
 * ones into PDF files. A job takes the orientation from the settings, may show the dialog, sets up
 * the page, begins, calls the page routine on the printer's canvas and ends. The tests follow that
 * order in the journal and check that printing mode and the current canvas are set back
 * afterwards, also after a cancel, a failure or an exception. The print title is used up by a job
 * that succeeds and stays after a cancel or a failure.
 */
#include "support/printfixture.h"

#include "printing/page.h"
#include "printing/printer.h"
#include "printing/testpage.h"
#include "settings/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

using namespace printing;

namespace {

// What the page-drawing routine saw of the layer while the job ran.
struct Seen {
    int calls = 0;
    bool printing = false;
    Canvas* canvas = nullptr;
    double dotsPerMm = 0;
    QSize page;
};

class PrintJob : public PrintTest {
protected:
    PrintJob() {
        printer = installFakePrinter(QSize(4960, 7016));
        // The routine copies the layer's state while the job runs, because PrintDocument has set
        // it back by the time a test can look.
        SetPageDrawProc([this] {
            ++seen.calls;
            seen.printing = Printing();
            seen.canvas = CurrentCanvas();
            seen.dotsPerMm = DotsPerMm();
            seen.page = PageSize();
            TextAt(0, 0, QStringLiteral("side"));
        });
    }

    void expectStateSetBack() {
        EXPECT_FALSE(Printing());
        EXPECT_EQ(CurrentCanvas(), &canvas);
    }

    FakePrinter* printer = nullptr;
    Seen seen;
};

TEST_F(PrintJob, PrintsOnePageOnThePrintersCanvas) {
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    PrintDocument();
    // Orientation is sent twice: once before the dialog would open and once more after it, since
    // the dialog may have changed it. Cancelling leaves only the first.
    EXPECT_EQ(printer->journal,
              (QStringList{QStringLiteral("landscape 0"), QStringLiteral("landscape 0"),
                           QStringLiteral("title utskrift"), QStringLiteral("begin"),
                           QStringLiteral("end")}));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.printing);
    EXPECT_EQ(seen.canvas, &printer->jobCanvas);
    EXPECT_NEAR(seen.dotsPerMm, 4960 / 210.0, 1e-9);
    EXPECT_EQ(seen.page, QSize(4960, 7016));
    EXPECT_EQ(printer->jobCanvas.texts(), QStringList{QStringLiteral("side")});
    EXPECT_TRUE(canvas.calls.isEmpty());
    expectStateSetBack();
    EXPECT_TRUE(env.messages.isEmpty());
}

// The value 1 skips the dialog; other numbers, and text that is no number, show it.
TEST_F(PrintJob, DialogIsShownUnlessTheSettingSaysOne) {
    const struct {
        const char* value; // null: no key
        bool dialog;
    } cases[] = {{"1", false}, {"0", true}, {"2", true}, {nullptr, true}, {"ja", true}};
    for (const auto& c : cases) {
        if (c.value)
            settings::IniWriteString(QStringLiteral("Skriver_VisDialog"), QLatin1String(c.value));
        printer->journal.clear();
        PrintDocument();
        EXPECT_EQ(printer->journal.contains(QStringLiteral("dialog")), c.dialog)
            << (c.value ? c.value : "missing");
        EXPECT_TRUE(printer->journal.contains(QStringLiteral("end")));
    }
}

// The setting asks for landscape and the printer is told, but the layer's own orientation does not
// change when the dialog is refused. The title is kept for the next attempt.
TEST_F(PrintJob, CancelledDialogPrintsNothing) {
    settings::IniWriteBool(QStringLiteral("RotatedView"), true);
    printer->dialog = [](FakePrinter&) { return false; };
    PrintDocument();
    EXPECT_EQ(printer->journal,
              (QStringList{QStringLiteral("landscape 1"), QStringLiteral("dialog")}));
    EXPECT_EQ(seen.calls, 0);
    EXPECT_FALSE(Landscape());
    EXPECT_EQ(settings::PrintTitle(), QStringLiteral("utskrift"));
    expectStateSetBack();
}

TEST_F(PrintJob, OrientationComesFromTheSettingAndTheDialog) {
    settings::IniWriteBool(QStringLiteral("RotatedView"), true);
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    PrintDocument();
    EXPECT_TRUE(Landscape());
    EXPECT_EQ(seen.page, QSize(7016, 4960));
    EXPECT_NEAR(seen.dotsPerMm, 4960 / 210.0, 1e-9);

    // The user turns the page back in the dialog.
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 0);
    printer->dialog = [](FakePrinter& p) {
        p.setLandscape(false);
        return true;
    };
    // RotatedView is still on, so portrait here can only come from the dialog, which has the last
    // word.
    PrintDocument();
    EXPECT_FALSE(Landscape());
    EXPECT_EQ(seen.page, QSize(4960, 7016));
}

// The first job hands its title over and empties it; with an empty title the second job sends the
// printer none, but still prints.
TEST_F(PrintJob, TitleIsGivenToTheFirstJobOnly) {
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    settings::SetPrintTitle(QStringLiteral("Testside"));
    PrintDocument();
    EXPECT_TRUE(printer->journal.contains(QStringLiteral("title Testside")));
    EXPECT_EQ(settings::PrintTitle(), QString());
    printer->journal.clear();
    PrintDocument();
    EXPECT_TRUE(printer->journal.filter(QStringLiteral("title")).isEmpty());
    EXPECT_EQ(seen.calls, 2);
}

// Cleaning up depends on how far the job got. A begin that fails has nothing to abort, a missing
// canvas comes after begin and needs an abort, and a failed end is not followed by one; there the
// page has already been drawn.
TEST_F(PrintJob, FailuresAreShownAndSetTheStateBack) {
    const struct {
        const char* name;
        std::function<void(FakePrinter&)> breakIt;
        QStringList journalEnd;
        QString message;
        bool drawn;
    } cases[] = {
        {"begin",
         [](FakePrinter& p) { p.beginFails = true; },
         {QStringLiteral("begin")},
         QStringLiteral("Kan ikke opprette nytt printcanvas"),
         false},
        {"canvas",
         [](FakePrinter& p) { p.noCanvas = true; },
         {QStringLiteral("begin"), QStringLiteral("abort")},
         QStringLiteral("Kan ikke tilordne printpeker"),
         false},
        {"end",
         [](FakePrinter& p) { p.endFails = true; },
         {QStringLiteral("begin"), QStringLiteral("end")},
         QStringLiteral("Utskriften ble ikke fullført"),
         true},
    };
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    for (const auto& c : cases) {
        printer = installFakePrinter();
        c.breakIt(*printer);
        env.messages.clear();
        seen = Seen{};
        PrintDocument();
        EXPECT_EQ(printer->journal.mid(printer->journal.size() - c.journalEnd.size()), c.journalEnd)
            << c.name;
        EXPECT_EQ(env.messages, QStringList{c.message}) << c.name;
        EXPECT_EQ(seen.calls, c.drawn ? 1 : 0) << c.name;
        EXPECT_EQ(settings::PrintTitle(), QStringLiteral("utskrift")) << c.name;
        expectStateSetBack();
    }
    // Nothing clears the log between rounds, so this counts one error for each case.
    EXPECT_EQ(loggedErrors().size(), 3);
}

// The exception stops inside PrintDocument: the job is aborted instead of ended, the user sees the
// general message, and the exception's own text goes to the log.
TEST_F(PrintJob, PageRoutineThatThrowsEndsTheJobButNotTheProgram) {
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    SetPageDrawProc([] { throw std::runtime_error("tegnefeil"); });
    PrintDocument();
    EXPECT_EQ(printer->journal.last(), QStringLiteral("abort"));
    EXPECT_FALSE(printer->journal.contains(QStringLiteral("end")));
    EXPECT_EQ(env.messages, QStringList{QStringLiteral("Utskriften ble ikke fullført")});
    EXPECT_TRUE(loggedErrors().value(0).contains(QStringLiteral("tegnefeil")));
    expectStateSetBack();
}

QString testOutput(const QString& name) {
    QDir().mkpath(QStringLiteral(SAMFLYT_TEST_OUTPUT));
    return QDir(QStringLiteral(SAMFLYT_TEST_OUTPUT)).filePath(name);
}

// Runs a program to its end, waiting at most 60 seconds, and returns its output read as UTF-8.
// EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The whole test page through a real Qt printer into a PDF, left for people to look at.
TEST_F(PrintTest, TestPageGoesToAPdfFileOfOnePage) {
    const QString file = testOutput(QStringLiteral("testpage.pdf"));
    // An old file would make the existence check below pass without a new one being written.
    QFile::remove(file);
    SetPrinter(MakePdfPrinter(file));
    EXPECT_EQ(CurrentPrinter().destination(), file);
    int dialogs = 0;
    const PrinterSetupDialog stub = [&dialogs](QPrinter& printer) {
        ++dialogs;
        return printer.outputFormat() == QPrinter::PdfFormat;
    };
    SetPrinterSetupDialog(stub);
    settings::IniWriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Bjørg Ærø AS"));
    SetPageDrawProc(TestPage);
    PrintDocument();
    // The stub counts in a local variable, so it is removed before that goes out of scope.
    SetPrinterSetupDialog(nullptr);

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(env.messages.isEmpty()) << env.messages.join(u'\n').toStdString();
    EXPECT_TRUE(loggedErrors().isEmpty()) << loggedErrors().join(u'\n').toStdString();
    ASSERT_TRUE(QFile::exists(file));
    // The tools pdfinfo and pdftotext must be installed. MultilineOption lets ^ and $ match at
    // each line of the output, so the page count is compared as a whole line and 10 pages do not
    // pass as 1.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {file})
                    .contains(QRegularExpression(QStringLiteral("^Pages: +1$"),
                                                 QRegularExpression::MultilineOption)));
    // In the order drawn: laid out, the star's texts cross each other.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")});
    for (const char* expected : {"Test utskrift", "TESTING", "Rotert tekst, 360 grader",
                                 "Samme vertikale linje", "Bjørg Ærø AS", "123 ÆØÅ xxxx"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// Every build machine without a printer prints end to end: into a PDF in the home folder.
TEST_F(PrintTest, WithoutAPrinterTheJobLandsInAPdfFile) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed; this test must not print on it";
    const QString expected = QDir::home().filePath(QStringLiteral("utskrift.pdf"));
    EXPECT_EQ(DefaultPdfFileName(), expected);
    EXPECT_EQ(CurrentPrinter().destination(), expected);
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    PrintDocument();
    EXPECT_TRUE(env.messages.isEmpty());
    EXPECT_GT(QFileInfo(expected).size(), 1000);

    // A documents folder, where there is one, is the place.
    QDir::home().mkpath(QStringLiteral("Documents"));
    // The default name is worked out at each call, so the new folder counts at once. It is made
    // last because the checks above expect a home folder without it.
    EXPECT_EQ(DefaultPdfFileName(),
              QDir::home().filePath(QStringLiteral("Documents/utskrift.pdf")));
}

TEST_F(PrintTest, UnwritablePdfFileIsReportedAsNoCanvas) {
    // The folders in this path are not created here, so opening the file fails at the start of the
    // job and gives the same message as a begin that fails on the fake printer. The log names the
    // file.
    const QString file = env.path(QStringLiteral("mangler/mappe/utskrift.pdf"));
    SetPrinter(MakePdfPrinter(file));
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    PrintDocument();
    EXPECT_EQ(env.messages, QStringList{QStringLiteral("Kan ikke opprette nytt printcanvas")});
    EXPECT_TRUE(loggedErrors().value(0).contains(file));
    EXPECT_FALSE(Printing());
    EXPECT_EQ(settings::PrintTitle(), QStringLiteral("utskrift"));
}

} // namespace
