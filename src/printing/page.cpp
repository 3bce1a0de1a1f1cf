/*
 * Turns page drawing given in millimetres into Canvas calls in device units. One shared State
 * holds the scale, cursor, edges, line height and current canvas. SetupPage comes before drawing:
 * it takes the page size and scale from the preview or the printer, then places the cursor and
 * edges by the margins. The drawing calls take offsets from the cursor, convert them through dev,
 * and report a point outside 32 bits instead of drawing it. Text calls also refresh the line
 * height, which LineFeed uses to move down. Without a canvas nothing is drawn.
 */
#include "page.h"

#include "printing/pagestate.h"
#include "printing/testpage.h"
#include "settings/keys.h"
#include "textfiles/programlog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace printing {
namespace detail {

State& state() {
    static State s;
    return s;
}

void ReportError(const QString& text) {
    textfiles::LogMessage(QStringLiteral("FEIL: Utskrift: ") + text);
}

// Both int limits are exact as doubles, so the comparison is exact too. Infinity and NaN fail the
// first test. A cast to int without this check would be undefined for a value out of range.
bool FitsInt(double value) {
    return std::isfinite(value) && value >= std::numeric_limits<int>::min() &&
           value <= std::numeric_limits<int>::max();
}

// Cuts towards zero: at 5 units per mm, 999 units give 199 mm and -7 units give -1 mm. A result
// that does not fit is reported and becomes 0, so callers cannot tell it from a real 0.
int ToMm(double deviceUnits) {
    const double mm = std::trunc(deviceUnits / state().dotsPerMm);
    if (!FitsInt(mm)) {
        ReportError(
            QStringLiteral("%1 enheter gir ingen millimeter som passer i 32 bit").arg(deviceUnits));
        return 0;
    }
    return int(mm);
}

} // namespace detail

using detail::FitsInt;
using detail::ReportError;
using detail::state;
using detail::State;
using detail::ToMm;

namespace {

constexpr int kShortSideMm = 210;
constexpr int kLongSideMm = 297;
constexpr double kPreviewDotsPerMm = 5;
constexpr double kScreenDotsPerMm = 3.85; // what the preview's font sizes were tuned for
constexpr int kPenStepsPerMm = 3;
const QString kSample = QStringLiteral("@My");

// A 32-bit cursor or size computed from larger numbers; false (reported) when it does not fit.
bool assignInt(int& target, double value, const char* call) {
    // On failure the target keeps its old value, so a cursor or pen width stays usable after a
    // rejected call.
    if (!FitsInt(value)) {
        ReportError(QStringLiteral("%1: %2 passer ikke i 32 bit; ikke utført")
                        .arg(QLatin1String(call))
                        .arg(value, 0, 'f', 0));
        return false;
    }
    target = int(value);
    return true;
}

// The device point of a page position in millimetres; none (reported) when it does not fit.
std::optional<QPoint> devPoint(qint64 xMm, qint64 yMm, const char* call) {
    const std::optional<int> x = dev(xMm);
    const std::optional<int> y = dev(yMm);
    if (!x || !y) {
        ReportError(QStringLiteral("%1: punktet (%2, %3) mm er utenfor 32 bit; ikke tegnet")
                        .arg(QLatin1String(call))
                        .arg(xMm)
                        .arg(yMm));
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

// A point given as offsets from the cursor.
std::optional<QPoint> fromCursor(qint64 x, qint64 y, const char* call) {
    // The qint64 offsets widen the sums, so a cursor near the int limit cannot overflow before dev
    // checks the range.
    return devPoint(state().cursorX + x, state().cursorY + y, call);
}

// Measures a fixed sample, so the line height depends on the font and not on the letters of the
// text just drawn.
int sampleHeight(Canvas& canvas) {
    return canvas.textExtent(kSample).height();
}

void updateLineHeight(Canvas& canvas) {
    // ToMm cuts the fraction off, and the extra millimetre keeps lines from overlapping: a height
    // of 23 units at 5 per mm gives 4 + 1 = 5 mm, which is 25 units.
    state().lineHeightMm = ToMm(sampleHeight(canvas)) + 1;
}

// Draws a text and notes its line height and width.
void drawText(Canvas& canvas, QPoint at, const QString& text) {
    canvas.textOut(at, text);
    updateLineHeight(canvas);
    // textExtent ignores turning, so a rotated text counts with its length along the baseline, not
    // with the width it takes on the page.
    const int width = ToMm(canvas.textExtent(text).width());
    if (width > state().maxTextWidthMm)
        state().maxTextWidthMm = width;
}

// A margin in millimetres; 0 (reported) when it would put the edge outside 32 bits.
int marginMm(const settings::Key& marginKey) {
    const int margin = settings::ReadInteger(marginKey);
    const QString key = settings::KeyName(marginKey);
    // The margin is tried against both page sides, whichever edge it is for. The subtraction runs
    // in double because it could overflow as int, and SetupPage later repeats it in int.
    const std::optional<int> units = dev(margin);
    if (!units || !FitsInt(double(state().pageSize.width()) - *units - 1) ||
        !FitsInt(double(state().pageSize.height()) - *units - 1)) {
        // The value is part of the entry, so the same bad margin is reported once, but a changed
        // bad value is reported again.
        const QString bad = key + u'=' + QString::number(margin);
        if (!state().reportedMargins.contains(bad)) {
            state().reportedMargins.insert(bad);
            ReportError(
                QStringLiteral("margen %1 = %2 mm er for stor; 0 brukt").arg(key).arg(margin));
        }
        return 0;
    }
    return margin;
}

void setPageScale() {
    State& st = state();
    if (!st.printing) {
        // The factor 5 must agree with kPreviewDotsPerMm; an upright page becomes 1050 x 1485
        // units.
        st.pageSize = st.landscape ? QSize(5 * kLongSideMm, 5 * kShortSideMm)
                                   : QSize(5 * kShortSideMm, 5 * kLongSideMm);
        st.dotsPerMm = kPreviewDotsPerMm;
        return;
    }
    Printer& printer = CurrentPrinter();
    // The orientation is set before the size is read, so that the size describes the page about to
    // be printed.
    printer.setLandscape(st.landscape);
    st.pageSize = printer.pageSize();
    // Asks the printer for its orientation instead of relying on the one requested. The short side
    // always counts as 210 mm: 4960 units give about 23.62 per mm, and paper of another width
    // scales the whole layout with it.
    const int shortSide = printer.landscape() ? st.pageSize.height() : st.pageSize.width();
    st.dotsPerMm = double(shortSide) / kShortSideMm;
    if (!(st.dotsPerMm > 0)) {
        ReportError(QStringLiteral("skriveren %1 har en tom side (%2 x %3)")
                        .arg(printer.destination())
                        .arg(st.pageSize.width())
                        .arg(st.pageSize.height()));
        st.dotsPerMm = kPreviewDotsPerMm; // keeps every division defined
    }
}

// Applies a font name unless it is empty: an empty name keeps the font as it is.
void setFontName(Canvas& canvas, const QString& name) {
    if (!name.isEmpty())
        canvas.font.name = name;
}

} // namespace

// Resets the whole shared state, including the canvas and preview pointers, before installing the
// test page as the page to draw.
void StartUnit() {
    state() = detail::State{};
    state().pageDrawProc = TestPage;
}

void StopUnit() {
    state() = detail::State{};
}

QString ReportVersionText() {
    return QStringLiteral("RGV: 1.13");
}
QString ReportVersionDate() {
    return QStringLiteral("11.10.2011");
}

DrawProc PageDrawProc() {
    return state().pageDrawProc;
}
void SetPageDrawProc(DrawProc proc) {
    state().pageDrawProc = std::move(proc);
}

Canvas* CurrentCanvas() {
    return state().canvas;
}
void SetCurrentCanvas(Canvas* canvas) {
    state().canvas = canvas;
}

// The old canvas is stored before the new one is set, so scopes can nest as long as they end in
// reverse order.
CanvasScope::CanvasScope(Canvas* canvas) : previous_(CurrentCanvas()) {
    SetCurrentCanvas(canvas);
}
CanvasScope::~CanvasScope() {
    SetCurrentCanvas(previous_);
}

bool Printing() {
    return state().printing;
}
// SetFontSize heeds this at once, but page size and scale change only at the next SetupPage.
void SetPrinting(bool printing) {
    state().printing = printing;
}
bool Landscape() {
    return state().landscape;
}
// Takes effect on the page size and the edges at the next SetupPage.
void SetLandscape(bool landscape) {
    state().landscape = landscape;
}
double DotsPerMm() {
    return state().dotsPerMm;
}
int CursorX() {
    return state().cursorX;
}
int CursorY() {
    return state().cursorY;
}
int LeftEdge() {
    return state().leftEdge;
}
int TopEdge() {
    return state().topEdge;
}
int RightEdge() {
    return state().rightEdge;
}
int BottomEdge() {
    return state().bottomEdge;
}
int HalfWidthMm() {
    return state().halfWidthMm;
}
int RightMm() {
    return state().rightMm;
}
int BottomMm() {
    return state().bottomMm;
}
int LineHeightMm() {
    return state().lineHeightMm;
}
int MaxTextWidthMm() {
    return state().maxTextWidthMm;
}
// drawText only raises this value, so measuring a new group of texts starts with setting it back.
void SetMaxTextWidthMm(int width) {
    state().maxTextWidthMm = width;
}
bool AutoLineFeed() {
    return state().autoLineFeed;
}
void SetAutoLineFeed(bool on) {
    state().autoLineFeed = on;
}
QSize PageSize() {
    return state().pageSize;
}
int PageLeft() {
    return state().pageLeft;
}
// The pointer is kept and used by later SetupPage calls in preview, so it must be replaced or
// cleared before the area is destroyed.
void SetPreviewArea(PreviewArea* area) {
    state().previewArea = area;
}
PreviewArea* CurrentPreviewArea() {
    return state().previewArea;
}

// Cuts towards zero before the range test: 3 mm at 23.62 units per mm is 70.86 and gives 70.
std::optional<int> dev(qint64 mm) {
    const double units = std::trunc(double(mm) * state().dotsPerMm);
    if (!std::isfinite(units) || units < std::numeric_limits<int>::min() ||
        units > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(units);
}

void SetupPage() {
    State& st = state();
    // Must come first: marginMm and dev below both use the scale and page size it sets.
    setPageScale();
    st.cursorX = marginMm(settings::key::PrinterLeftMargin);
    st.cursorY = marginMm(settings::key::PrinterTopMargin);
    // dev has a value here because marginMm returns either a margin it has already converted or 0.
    st.leftEdge = *dev(st.cursorX);
    st.topEdge = *dev(st.cursorY);
    // The edge is the last unit inside the frame: a width of 1050 with a 10 mm margin at 5 per mm
    // gives 1050 - 50 - 1 = 999.
    st.rightEdge = st.pageSize.width() - *dev(marginMm(settings::key::PrinterRightMargin)) - 1;
    st.bottomEdge = st.pageSize.height() - *dev(marginMm(settings::key::PrinterBottomMargin)) - 1;
    st.pageLeft = 0;
    if (!st.printing && st.previewArea) {
        // Centres the page in a wider preview: a client width of 1250 and a page of 1050 give a
        // left offset of 100. A narrower one keeps 0.
        const int clientWidth = st.previewArea->clientWidth();
        if (clientWidth > st.pageSize.width())
            st.pageLeft = (clientWidth - st.pageSize.width()) / 2;
        st.previewArea->placePage(st.pageSize, st.pageLeft);
    }
    // Half the frame width, subtracted in 64 bits and halved in whole units: edges 50 and 999 give
    // 474 units, or 94 mm at 5 per mm. The two values after it are measured from the page's
    // origin, not from the frame.
    st.halfWidthMm = ToMm(double((qint64(st.rightEdge) - st.leftEdge) / 2));
    st.rightMm = ToMm(st.rightEdge);
    st.bottomMm = ToMm(st.bottomEdge);
}

void ResetMarginReports() {
    state().reportedMargins.clear();
}

// The distance counts from the left edge, not from where the cursor stands. A result outside 32
// bits leaves the cursor in place.
void MoveX(int a) {
    assignInt(state().cursorX, qint64(a) + ToMm(state().leftEdge), "MoveX");
}

void MoveY(int a) {
    assignInt(state().cursorY, qint64(a) + ToMm(state().topEdge), "MoveY");
}

// Moves the cursor down by a multiple of the last measured line height; a negative factor moves it
// up. With a height of 5 mm, factor 1.5 gives 7.5 and moves 8, while 0.5 gives 2.5 and moves 2.
// The bottom edge is not consulted, so page breaks are up to the caller.
void LineFeed(double factor) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    assignInt(state().cursorY, state().cursorY + std::nearbyint(state().lineHeightMm * factor),
              "LineFeed");
}

void SetPenWidth(int n) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    // One step is a third of a millimetre in whole units: 1 at the preview's 5 per mm, 7 at 23.62.
    // The lower bound of 1 covers a zero or negative n and a scale under 3 units per mm.
    const double unit = std::trunc(state().dotsPerMm / kPenStepsPerMm);
    assignInt(canvas->pen.width, std::max<double>(1, unit * n), "SetPenWidth");
}

void SetFontSize(int size) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    // A printer takes the size in points as it is. The preview scales it: 8 becomes 8 / 3.85 * 5 =
    // 10.39, rounded to 10. The line height is not refreshed here; SetFont or the next drawn text
    // does that.
    if (state().printing) {
        canvas->font.size = size;
        return;
    }
    const double scaled = std::nearbyint(size / kScreenDotsPerMm * state().dotsPerMm);
    assignInt(canvas->font.size, scaled, "SetFontSize");
}

void SetFont(const QString& name, int size) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    setFontName(*canvas, name);
    SetFontSize(size);
    // Measured last, when both name and size are in place, so that a LineFeed before any text
    // already uses the new font.
    updateLineHeight(*canvas);
}

void TextAt(int x, int y, const QString& text) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    // The cursor itself stays where it is; only the line height and the greatest text width are
    // updated.
    if (const std::optional<QPoint> at = fromCursor(x, y, "TextAt"))
        drawText(*canvas, *at, text);
}

// The end of the text, not its start, is what the call fixes: it lies (gap + 1) mm left of the
// frame's right edge when the cursor stands at the left edge. Placing the start in whole
// millimetres would let texts of different widths end up to a millimetre apart.
void TextRight(int gap, const QString& text) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const State& st = state();
    const std::optional<QPoint> end = fromCursor(-qint64(gap) - 1, 0, "TextRight");
    if (!end)
        return;
    // With the cursor at 10 mm, gap 0, edges 50 and 999 and 5 units per mm, the end lies at 45 +
    // 999 - 50 = 994, which is 1 mm left of the edge; a text 100 wide then starts at 894. The sum
    // is made in double, so it cannot overflow before the check.
    const double x =
        double(end->x()) + st.rightEdge - st.leftEdge - canvas->textExtent(text).width();
    if (!FitsInt(x)) {
        ReportError(QStringLiteral("TextRight: teksten starter utenfor 32 bit; ikke tegnet"));
        return;
    }
    drawText(*canvas, QPoint(int(x), end->y()), text);
}

void ListLine(const QString& text) {
    // Drawing comes before the line feed because it sets the line height that LineFeed uses.
    TextAt(1, 0, text);
    if (state().autoLineFeed)
        LineFeed(1.0);
}

void RotatedTextAt(int angle, int x, int y, const QString& text) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    // The whole font is saved and put back, so the angle does not leak into later texts, even when
    // TextAt rejects the point.
    const FontSpec previous = canvas->font;
    canvas->font.angle = angle;
    TextAt(x, y, text);
    canvas->font = previous;
}

void DrawLine(int x, int y, int dx, int dy) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const auto from = fromCursor(x, y, "DrawLine");
    // dx and dy count from the line's start, not from the cursor. Both ends are converted before
    // either is tested, so each bad one is reported.
    const auto to = fromCursor(qint64(x) + dx, qint64(y) + dy, "DrawLine");
    if (from && to)
        canvas->polyline({*from, *to});
}

void DrawEllipse(int x1, int y1, int x2, int y2) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const auto corner1 = fromCursor(x1, y1, "DrawEllipse");
    const auto corner2 = fromCursor(x2, y2, "DrawEllipse");
    if (corner1 && corner2)
        canvas->ellipse(*corner1, *corner2);
}

void DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const auto corner1 = fromCursor(x1, y1, "DrawArc");
    const auto corner2 = fromCursor(x2, y2, "DrawArc");
    const auto from = fromCursor(x3, y3, "DrawArc");
    const auto to = fromCursor(x4, y4, "DrawArc");
    if (corner1 && corner2 && from && to)
        canvas->arc(*corner1, *corner2, *from, *to);
}

void DrawArrow(int x, int y, int size, int direction) {
    Canvas* canvas = CurrentCanvas();
    // Direction 3 points right and 5 points down; any other value draws nothing and is not
    // reported.
    if (!canvas || (direction != 3 && direction != 5))
        return;
    const qint64 X = qint64(state().cursorX) + x;
    const qint64 Y = qint64(state().cursorY) + y;
    const qint64 S = size;
    const qint64 h = S / 2;
    QList<std::pair<qint64, qint64>> mm;
    if (direction == 3) {
        // T is the top of the arrow head, chosen so that the tip lies at the height of Y. With
        // size 4, h is 2 and T is Y - 6: the shaft runs from Y - 2 to Y + 2, the head from Y - 6
        // to Y + 6, and the tip is at (X + 10, Y).
        const qint64 T = Y - h - S;
        mm = {{X + S, T + S},     {X, T + S},         {X, T + 2 * S},
              {X + S, T + 2 * S}, {X + S, T + 3 * S}, {X + 2 * S + h, T + S + h},
              {X + S, T},         {X + S, T + S}};
    } else {
        // The same shape with the axes swapped: L is the left end of the head, and the tip lies at
        // (X, Y + 2S + h). The first point is repeated at the end in both shapes because polyline
        // does not close the outline.
        const qint64 L = X - h - S;
        mm = {{L + S, Y + S},     {L + S, Y},         {L + 2 * S, Y},
              {L + 2 * S, Y + S}, {L + 3 * S, Y + S}, {L + S + h, Y + 2 * S + h},
              {L, Y + S},         {L + S, Y + S}};
    }
    // Every point is converted before drawing, so one that does not fit drops the whole arrow
    // rather than leaving part of it.
    QList<QPoint> points;
    for (const auto& [px, py] : mm) {
        const std::optional<QPoint> point = devPoint(px, py, "DrawArrow");
        if (!point)
            return;
        points.append(*point);
    }
    canvas->polyline(points);
}

void PatternBox(int x1, int y1, int x2, int y2, int style) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const auto corner1 = fromCursor(x1, y1, "PatternBox");
    const auto corner2 = fromCursor(x2, y2, "PatternBox");
    // The range is checked before the cast below, so no Canvas receives a style outside the enum.
    if (style < int(BrushStyle::Solid) || style > int(BrushStyle::DiagCross))
        ReportError(QStringLiteral("PatternBox: ukjent mønster %1; ikke tegnet").arg(style));
    else if (corner1 && corner2) {
        canvas->brush = {Qt::black, BrushStyle(style)};
        canvas->pen.color = Qt::white; // no frame on white paper
        canvas->rectangle(*corner1, *corner2);
    }
    // Runs after a rejected call as well. Pen colour and brush go to black and solid white, not to
    // what the caller had set; the pen width is left alone.
    canvas->pen.color = Qt::black;
    canvas->brush = {Qt::white, BrushStyle::Solid};
}

} // namespace printing
