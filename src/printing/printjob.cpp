/*
 * Carries a print job from the orientation setting to the finished page, and holds the printer and
 * set-up dialog that jobs share. PrintDocument starts the job and makes the printer's canvas the
 * current one, so the page-drawing routine draws there instead of where it drew before. A failure
 * once the job scope exists is reported through failed() and leaves early; JobScope then puts the
 * earlier canvas back.
 */
#include "platform/messages.h"
#include "printing/page.h"
#include "printing/pagestate.h"
#include "printing/printer.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"

#include <exception>

namespace printing {

using detail::ReportError;
using detail::state;

namespace {

// Whatever way a job ends, the preview has the canvas again and nothing counts as printing.
class JobScope {
public:
    JobScope() : previous_(CurrentCanvas()) { SetPrinting(true); }
    ~JobScope() {
        SetCurrentCanvas(previous_);
        SetPrinting(false);
    }
    // A copy would put the canvas back and clear the printing flag a second time, perhaps in the
    // middle of a job.
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    Canvas* previous_;
};

void failed(const QString& message, const QString& detail) {
    ReportError(detail);
    platform::ShowMessage(message);
}

// The page-drawing routine on the job's canvas; false when it gave up with an exception.
bool drawPage(Printer& printer) {
    try {
        // With no routine set, nothing is drawn and the result is still true, so the job ends in
        // the normal way.
        if (const DrawProc draw = PageDrawProc())
            draw();
        return true;
    } catch (const std::exception& e) {
        // The job is already thrown away when this function returns false, so the caller must not
        // end it as well.
        printer.abortJob();
        failed(QStringLiteral("Utskriften ble ikke fullført"),
               QStringLiteral("sidetegningen avbrøt utskriften: ") +
                   QString::fromLocal8Bit(e.what()));
    } catch (...) {
        printer.abortJob();
        failed(QStringLiteral("Utskriften ble ikke fullført"),
               QStringLiteral("sidetegningen avbrøt utskriften"));
    }
    return false;
}

} // namespace

PrinterSetupDialog SetPrinterSetupDialog(PrinterSetupDialog dialog) {
    PrinterSetupDialog previous = std::move(state().setupDialog);
    state().setupDialog = std::move(dialog);
    return previous;
}

Printer& CurrentPrinter() {
    // Made at first use, and again after SetPrinter was given null. The reference returned holds
    // only until SetPrinter hands the printer's ownership back to its caller.
    if (!state().printer)
        state().printer = MakeSystemPrinter();
    return *state().printer;
}

std::unique_ptr<Printer> SetPrinter(std::unique_ptr<Printer> printer) {
    std::unique_ptr<Printer> previous = std::move(state().printer);
    state().printer = std::move(printer);
    return previous;
}

void PrintDocument() {
    Printer& printer = CurrentPrinter();
    printer.setLandscape(settings::ReadBool(settings::key::RotatedView));
    if (settings::ReadInteger(settings::key::PrinterShowDialog) != 1 && !printer.runSetupDialog())
        return;
    // Read back from the printer, because the dialog may have changed the orientation set above.
    SetLandscape(printer.landscape());

    JobScope job;
    ResetMarginReports();
    SetupPage();
    const QString title = settings::PrintTitle();
    if (!title.isEmpty())
        printer.setTitle(title);
    if (!printer.beginJob()) {
        failed(QStringLiteral("Kan ikke opprette nytt printcanvas"),
               QStringLiteral("utskriften til %1 kan ikke starte").arg(printer.destination()));
        return;
    }
    Canvas* canvas = printer.canvas();
    if (!canvas) {
        // Nothing to draw on: the job is thrown away rather than sent out as an empty page.
        printer.abortJob();
        failed(QStringLiteral("Kan ikke tilordne printpeker"),
               QStringLiteral("skriveren %1 gir ingen tegneflate").arg(printer.destination()));
        return;
    }
    SetCurrentCanvas(canvas);
    if (!drawPage(printer))
        return;
    SetCurrentCanvas(nullptr); // the canvas belongs to the job that ends now
    if (!printer.endJob()) {
        failed(QStringLiteral("Utskriften ble ikke fullført"),
               QStringLiteral("utskriften til %1 ble ikke fullført").arg(printer.destination()));
        return;
    }
    // Reached only when endJob succeeded: a job that failed or was cancelled keeps its title for
    // the next attempt.
    settings::SetPrintTitle(QString());
}

} // namespace printing
