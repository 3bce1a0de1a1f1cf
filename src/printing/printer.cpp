/*
 * Puts a QPrinter behind the Printer interface, together with the painter and canvas of the job
 * under way. Orientation, title and dialog choices come before beginJob, which opens the painter
 * and builds the canvas; the page is drawn on canvas(), and endJob or abortJob closes the job. The
 * two factories differ only in how the output is chosen.
 */
#include "printer.h"

#include "printing/pagestate.h"
#include "printing/paintercanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace printing {
namespace {

// Hatching lines 1.6 mm apart, as a platform hatch brush shows on the preview.
constexpr double kHatchCellMm = 1.6;
constexpr double kMmPerInch = 25.4;

class QtPrinter : public Printer {
public:
    QtPrinter() : printer_(QPrinter::HighResolution) {}

    QPrinter& qprinter() { return printer_; }

    void setLandscape(bool landscape) override {
        printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    bool landscape() const override {
        return printer_.pageLayout().orientation() == QPageLayout::Landscape;
    }
    // With no dialog in the print state the answer is true, so printing also works where none was
    // set.
    bool runSetupDialog() override {
        const PrinterSetupDialog& dialog = detail::state().setupDialog;
        return !dialog || dialog(printer_);
    }
    // In device units and dependent on the orientation, so setLandscape has to come before this is
    // read.
    QSize pageSize() const override { return QSize(printer_.width(), printer_.height()); }
    void setTitle(const QString& title) override { printer_.setDocName(title); }

    bool beginJob() override {
        if (!painter_.begin(&printer_))
            return false;
        painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Built only once the painter is active. At 600 dpi the hatch cell is 1.6 * 600 / 25.4,
        // about 38 units.
        canvas_ = std::make_unique<PainterCanvas>(
            painter_, printer_.logicalDpiY(), kHatchCellMm * printer_.logicalDpiX() / kMmPerInch);
        return true;
    }
    // Still owned here: the pointer is good only until endJob or abortJob, and outside a job the
    // result is null.
    Canvas* canvas() override { return painter_.isActive() ? canvas_.get() : nullptr; }
    bool endJob() override {
        canvas_.reset();
        return painter_.end();
    }
    void abortJob() override {
        canvas_.reset();
        // Abort comes before the painter ends, because ending it first would complete the job. The
        // painter must still be ended so that a later beginJob can start.
        printer_.abort();
        if (painter_.isActive())
            painter_.end();
    }
    QString destination() const override {
        if (printer_.outputFormat() == QPrinter::PdfFormat)
            return printer_.outputFileName();
        return printer_.printerName();
    }

private:
    // Members are destroyed in reverse order: the canvas before the painter it refers to, and the
    // painter before the printer it may still be active on.
    QPrinter printer_;
    QPainter painter_;
    std::unique_ptr<PainterCanvas> canvas_;
};

} // namespace

QString DefaultPdfFileName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("utskrift.pdf"));
}

std::unique_ptr<Printer> MakeSystemPrinter() {
    auto printer = std::make_unique<QtPrinter>();
    // Without an installed printer Qt prints to a PDF file; give it a place to land.
    if (printer->qprinter().outputFormat() == QPrinter::PdfFormat &&
        printer->qprinter().outputFileName().isEmpty())
        printer->qprinter().setOutputFileName(DefaultPdfFileName());
    return printer;
}

std::unique_ptr<Printer> MakePdfPrinter(const QString& fileName) {
    auto printer = std::make_unique<QtPrinter>();
    // The format is set explicitly so that a file name without the .pdf ending still gives a PDF.
    printer->qprinter().setOutputFormat(QPrinter::PdfFormat);
    printer->qprinter().setOutputFileName(fileName);
    return printer;
}

} // namespace printing
