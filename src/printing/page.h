#pragma once

#include "printing/canvas.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// The printing layer: one A4 page described in whole millimetres from a cursor, drawn on the
// current canvas, which is the preview's paint area or the printer. The page-drawing routine
// does not know which.
namespace printing {

using DrawProc = std::function<void()>;

// Fresh print state; the page-drawing routine is the test page again. StopUnit also lets the
// printer go.
void StartUnit();
void StopUnit();

QString ReportVersionText(); // "RGV: 1.13"
QString ReportVersionDate(); // "11.10.2011"

// The page-drawing routine; called once per print job and once per preview paint.
DrawProc PageDrawProc();
void SetPageDrawProc(DrawProc proc);

// The canvas every drawing call goes to. Without one the calls draw nothing.
Canvas* CurrentCanvas();
void SetCurrentCanvas(Canvas* canvas);

// Makes a canvas current for one scope and puts the previous one back.
class CanvasScope {
public:
    explicit CanvasScope(Canvas* canvas);
    ~CanvasScope();
    CanvasScope(const CanvasScope&) = delete;
    CanvasScope& operator=(const CanvasScope&) = delete;

private:
    Canvas* previous_;
};

// True while a print job runs; false means the canvas is the preview.
bool Printing();
void SetPrinting(bool printing);
bool Landscape();
void SetLandscape(bool landscape);

double DotsPerMm();
int CursorX();
int CursorY();
int LeftEdge();
int TopEdge();
int RightEdge();
int BottomEdge();
int HalfWidthMm();
int RightMm();
int BottomMm();
int LineHeightMm();
int MaxTextWidthMm();
void SetMaxTextWidthMm(int width);
bool AutoLineFeed();
void SetAutoLineFeed(bool on);

// The page SetupPage set up, in device units, and its left position in the preview window.
QSize PageSize();
int PageLeft();

// The preview's paint area as SetupPage sees it: the window's width, and where the page goes.
class PreviewArea {
public:
    virtual ~PreviewArea() = default;
    // Width of the window the page is shown in, in the page's device units.
    virtual int clientWidth() const = 0;
    // The page's size and its left position in the window, in device units.
    virtual void placePage(QSize size, int left) = 0;
};
void SetPreviewArea(PreviewArea* area);
PreviewArea* CurrentPreviewArea();

// Device units of a length in millimetres, cut towards zero; none when that does not fit
// 32 bits. The drawing calls report such a value and skip the drawing.
std::optional<int> dev(qint64 mm);

// Page size, scale, margins, frame and cursor, from the settings of the current section. A margin
// that does not fit is reported once until ResetMarginReports: the preview sets its page up at
// every repaint, scroll and zoom.
void SetupPage();
// Every print job and every opening of the preview report a bad margin again, once.
void ResetMarginReports();

// Cursor and pens; all lengths in whole millimetres.
void MoveX(int a); // the cursor a millimetres right of the frame's left edge
void MoveY(int a); // the cursor a millimetres below the frame's top edge
void LineFeed(double factor);
void SetPenWidth(int n); // n thirds of a millimetre
void SetFontSize(int size);
void SetFont(const QString& name, int size);

// Texts, top-left corner at the cursor plus (x, y).
void TextAt(int x, int y, const QString& text);
void TextRight(int gap, const QString& text);
void ListLine(const QString& text);
void RotatedTextAt(int angle, int x, int y, const QString& text); // tenths of a degree

// Shapes, offsets from the cursor.
void DrawLine(int x, int y, int dx, int dy);
void DrawEllipse(int x1, int y1, int x2, int y2);
void DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
void DrawArrow(int x, int y, int size, int direction); // 3 right, 5 down
void PatternBox(int x1, int y1, int x2, int y2, int style);
void DrawGrid(int step, const QColor& colour);

// Page furniture.
void PageFrame();
void PageHeader(const QString& title);
void PageFooter(const QString& text);

// The print job: one page drawn by PageDrawProc on the printer.
void PrintDocument();

} // namespace printing
