#pragma once

#include "printing/page.h"
#include "printing/printer.h"

#include <QSet>
#include <QString>

#include <memory>

// The print state, shared by the files of the printing unit and private to it.
namespace printing::detail {

struct State {
    DrawProc pageDrawProc;
    Canvas* canvas = nullptr;
    bool printing = false;
    bool landscape = false;
    double dotsPerMm = 5; // the preview's, until SetupPage says otherwise
    int cursorX = 0;
    int cursorY = 0;
    int leftEdge = 0;
    int topEdge = 0;
    int rightEdge = 0;
    int bottomEdge = 0;
    int halfWidthMm = 0;
    int rightMm = 0;
    int bottomMm = 0;
    int lineHeightMm = 0;
    int maxTextWidthMm = 0;
    bool autoLineFeed = false;
    QSize pageSize;
    int pageLeft = 0;
    PreviewArea* previewArea = nullptr;
    std::unique_ptr<Printer> printer;
    PrinterSetupDialog setupDialog;
    QSet<QString> reportedMargins; // "key=value" of each bad margin reported since the reset
};

State& state();

// A failure of the layer: a "FEIL:" line in the program log, and a warning for whoever
// watches standard error.
void ReportError(const QString& text);

// True when the value is a number that a 32-bit integer holds.
bool FitsInt(double value);

// Millimetres of a length in device units, cut towards zero.
int ToMm(double deviceUnits);

} // namespace printing::detail
