/*
 * Draws the fixed parts of a page on the current canvas: frame, pale grid, company band and footer
 * line. PageHeader is the main path: frame first, then grid, band with its texts, and last the
 * contact list, since later items are painted over earlier ones. Positions come from the shared
 * print state, so SetupPage must have filled in the edges and millimetre limits before these
 * calls. Coordinates are summed in 64 bits and become device points only when they fit an int.
 */
#include "printing/page.h"
#include "printing/pagestate.h"
#include "settings/keys.h"

// The frame, the background grid, the company header and the footer line.
namespace printing {

using detail::ReportError;
using detail::state;

namespace {

// A grid of more lines than this is a wrong step or cursor, not a page.
constexpr qint64 kMaxGridLines = 10000;

const QColor kPaleCyan(176, 255, 255);
const QColor kGreen(0, 128, 0);

QString setting(const settings::Key& key) {
    return settings::ReadText(key);
}

// An end that did not fit drops just this line; the grid's other lines are still drawn.
void line(Canvas& canvas, const std::optional<QPoint>& from, const std::optional<QPoint>& to) {
    if (from && to)
        canvas.polyline({*from, *to});
}

std::optional<QPoint> point(qint64 xMm, qint64 yMm) {
    const std::optional<int> x = dev(xMm);
    const std::optional<int> y = dev(yMm);
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

// A point in device units computed from larger numbers; none when it does not fit.
std::optional<QPoint> units(qint64 x, qint64 y) {
    if (!detail::FitsInt(double(x)) || !detail::FitsInt(double(y)))
        return std::nullopt;
    return QPoint(int(x), int(y));
}

// Counts whole steps plus the first line: 0 to 200 with step 4 gives 51. A range that ends before
// it starts passes, because the drawing loop then runs zero times. The step must be at least 1,
// which DrawGrid tests before calling.
bool gridTooDense(qint64 from, qint64 to, int step) {
    return to >= from && (to - from) / step + 1 > kMaxGridLines;
}

// Labels and keys pair up by position, so an entry added to one array needs its partner at the
// same place in the other. Automatic line feed is still on when this returns.
void companyData() {
    static const char* const kLabels[] = {
        "e-post:", "telefon:", "telefax:", "mobiltlf.:", "org.nr.:"};
    static const settings::Key* const kKeys[] = {
        &settings::key::CompanyEmail, &settings::key::CompanyPhone, &settings::key::CompanyFax,
        &settings::key::CompanyMobile, &settings::key::CompanyOrgNumber};
    SetFont(QStringLiteral("Arial"), 6);
    MoveX(60);
    MoveY(3);
    SetAutoLineFeed(true);
    SetMaxTextWidthMm(0);
    for (const char* label : kLabels)
        ListLine(QString::fromUtf8(label));
    // The value column stands 2 mm clear of the labels: they start at 60, so a widest text of 14
    // mm puts the values at 76. The maximum is zeroed above so that an earlier, wider list does
    // not push the column out.
    MoveX(MaxTextWidthMm() + 62);
    MoveY(3);
    for (const settings::Key* key : kKeys)
        ListLine(setting(*key));
}

} // namespace

void DrawGrid(int step, const QColor& colour) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const detail::State& st = state();
    canvas->pen.width = 1;
    // Only the colour is put back at the end; the pen keeps width 1, so a caller that needs
    // another width sets it again, as PageHeader does.
    const QColor remembered = canvas->pen.color;
    canvas->pen.color = colour;
    if (step < 1 || gridTooDense(st.cursorX, st.rightMm, step) ||
        gridTooDense(st.cursorY, st.bottomMm, step)) {
        ReportError(QStringLiteral("DrawGrid: rutenett med steg %1 fra (%2, %3) til (%4, %5) mm; "
                                   "ikke tegnet")
                        .arg(step)
                        .arg(st.cursorX)
                        .arg(st.cursorY)
                        .arg(st.rightMm)
                        .arg(st.bottomMm));
    } else {
        // The 64-bit counters keep the last step from overflowing when the limit lies near the
        // largest int.
        for (qint64 x = st.cursorX; x <= st.rightMm; x += step)
            line(*canvas, point(x, st.cursorY), point(x, st.bottomMm));
        for (qint64 y = st.cursorY; y <= st.bottomMm; y += step)
            line(*canvas, point(qint64(st.cursorX) + 1, y), point(st.rightMm, y));
    }
    canvas->pen.color = remembered;
}

void PageFrame() {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    SetPenWidth(2);
    canvas->pen.color = Qt::black;
    // PainterCanvas also fills the rectangle with the current brush, so a solid one covers
    // whatever is already inside. That is why the frame comes before the other content.
    canvas->rectangle(QPoint(LeftEdge(), TopEdge()), QPoint(RightEdge(), BottomEdge()));
}

void PageHeader(const QString& title) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    detail::State& st = state();
    PageFrame();

    MoveX(5);
    MoveY(25);
    // DrawGrid runs to the limits in the state, so they are pulled in for this one call and put
    // back after it. With the cursor at (5, 25) the grid stays 5 mm inside the frame and starts
    // below the 20 mm band.
    st.rightMm -= 5;
    st.bottomMm -= 5;
    DrawGrid(4, kPaleCyan);
    st.rightMm += 5;
    st.bottomMm += 5;
    MoveX(0);
    MoveY(0);

    // The header band is the top 20 mm of the frame, the title box its right half.
    const std::optional<int> mm1 = dev(1), mm5 = dev(5), mm19 = dev(19), mm20 = dev(20);
    const std::optional<int> boxLeft = dev(qint64(st.cursorX) + st.halfWidthMm + 1);
    // Zero merely fills in for a missing length so that the sums can be formed; the test below
    // looks at the optionals themselves and skips both band and box if one is empty.
    const auto bandFrom = units(st.leftEdge, qint64(st.topEdge) + mm20.value_or(0));
    const auto bandTo = units(st.rightEdge, qint64(st.topEdge) + mm20.value_or(0));
    const auto boxFrom = units(boxLeft.value_or(0), qint64(st.topEdge) + mm1.value_or(0));
    const auto boxTo =
        units(qint64(st.rightEdge) - mm1.value_or(0), qint64(st.topEdge) + mm19.value_or(0));
    SetPenWidth(2);
    canvas->pen.color = Qt::black;
    canvas->brush = {kGreen, BrushStyle::Solid};
    if (mm1 && mm5 && mm19 && mm20 && boxLeft && bandFrom && bandTo && boxFrom && boxTo) {
        canvas->polyline({*bandFrom, *bandTo});
        canvas->roundRect(*boxFrom, *boxTo, QSize(*mm5, *mm5));
    } else {
        ReportError(QStringLiteral("PageHeader: toppfeltet er utenfor 32 bit; ikke tegnet"));
    }
    SetFont(QStringLiteral("Arial"), 20);
    canvas->font.color = Qt::white;
    TextAt(st.halfWidthMm + 4, 2, title);

    // On a PainterCanvas a solid brush also paints the background of each text, so green has to
    // give way to white before the company name. White stays set on return, and later texts blank
    // out the grid behind them.
    canvas->brush = {Qt::white, BrushStyle::Solid};
    canvas->font.color = Qt::black;
    canvas->font.bold = canvas->font.italic = false;
    canvas->font.underline = canvas->font.strikeOut = false;
    SetFont(QStringLiteral("Arial"), 20);
    const QString headerFont = setting(settings::key::PrinterHeaderFont);
    if (!headerFont.isEmpty())
        canvas->font.name = headerFont;
    TextAt(4, 2, setting(settings::key::CompanyName));

    SetFont(QStringLiteral("Arial"), 12);
    TextAt(4, 14,
           setting(settings::key::CompanyPostCode) + u' ' +
               setting(settings::key::CompanyPostPlace));

    companyData();
    MoveX(0);
    MoveY(0);
    SetPenWidth(1);
}

void PageFooter(const QString& text) {
    Canvas* canvas = CurrentCanvas();
    if (!canvas)
        return;
    const detail::State& st = state();
    const std::optional<int> middle = dev(st.halfWidthMm);
    const std::optional<int> indent = dev(5);
    const qint64 number = qint64(middle.value_or(0)) - canvas->textExtent(text).width() / 2;

    const QString footerFont = setting(settings::key::PrinterFont);
    if (!footerFont.isEmpty())
        canvas->font.name = footerFont;
    SetFontSize(8);
    canvas->font.color = Qt::black;
    // The text's top lies its own height plus 10 device units above the frame's bottom: edge 1400
    // and height 20 give 1370. The height is measured here, after font and size are set, so that
    // it belongs to the font being drawn.
    const auto at =
        units(qint64(st.leftEdge) + indent.value_or(0),
              qint64(st.bottomEdge) - (canvas->textExtent(QStringLiteral("@My")).height() + 10));
    if (!middle || !indent || !at) {
        ReportError(QStringLiteral("PageFooter: bunnlinjen er utenfor 32 bit; ikke tegnet"));
        return;
    }
    canvas->textOut(*at, QString::number(number) + u'-' + text);
}

} // namespace printing
