#pragma once

#include "printing/canvas.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace printing {

// The platform printer as a print job sees it. The program keeps one for the whole run, so the
// choices made in the set-up dialog carry over to the next job.
class Printer {
public:
    virtual ~Printer() = default;

    virtual void setLandscape(bool landscape) = 0;
    virtual bool landscape() const = 0;
    // The set-up dialog; false when the user cancels it.
    virtual bool runSetupDialog() = 0;
    // The printable part of the page, in device units.
    virtual QSize pageSize() const = 0;
    virtual void setTitle(const QString& title) = 0;
    // Starts the job and sets up its canvas; false when that cannot be done.
    virtual bool beginJob() = 0;
    // The running job's canvas; null when the printer has none to give.
    virtual Canvas* canvas() = 0;
    // The page goes to the printer; false when it did not.
    virtual bool endJob() = 0;
    // Throws the running job away.
    virtual void abortJob() = 0;
    // The printer's name or the output file, for reports.
    virtual QString destination() const = 0;
};

// The set-up dialog is a widget; the window module supplies it and tests supply a stub, so
// this layer stays free of widgets. It returns false when the user cancels. Without one the
// printer is used as it stands.
using PrinterSetupDialog = std::function<bool(QPrinter& printer)>;
PrinterSetupDialog SetPrinterSetupDialog(PrinterSetupDialog dialog); // returns the one replaced

// The printer PrintDocument prints on; the system printer unless one was set.
Printer& CurrentPrinter();
std::unique_ptr<Printer> SetPrinter(std::unique_ptr<Printer> printer); // returns the one replaced

// The system's default printer, or Qt's print-to-file into DefaultPdfFileName() when no printer
// is installed; the set-up dialog can change either.
std::unique_ptr<Printer> MakeSystemPrinter();
// A printer that writes the PDF file `fileName`.
std::unique_ptr<Printer> MakePdfPrinter(const QString& fileName);
// "utskrift.pdf" in the user's documents folder, or in the home folder when there is none.
QString DefaultPdfFileName();

} // namespace printing
