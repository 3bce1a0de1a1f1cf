/*
 * Carries out the canvas calls on a QPainter. The pen, brush and font fields are read afresh at
 * each call and turned into Qt objects, so a change to them takes effect with the next drawing.
 * Measuring and drawing text share qtFont and the painter's device, which keeps extents and output
 * in step. Closed shapes become a path that is filled or hatched and then outlined, while
 * polylines and arcs use the pen alone. Text and hatching restore the painter afterwards; the
 * other shapes leave their pen and brush set on it.
 */
#include "paintercanvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace printing {
namespace {

constexpr double kPi = 3.14159265358979323846;
const QString kBlackSuffix = QStringLiteral(" Black");

// Accepts the corners in any order. As a QRectF its width is the plain difference, so x from 10 to
// 30 is 20 wide, not 21 as a QRect of those corners would be.
QRectF box(QPoint corner1, QPoint corner2) {
    return QRectF(QPointF(corner1), QPointF(corner2)).normalized();
}

// fmod keeps the sign of its argument, so -450 becomes -90 and then 270.
double normalisedDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The angle of a ray's meeting point with the ellipse, on the circle QPainter squeezes.
double ellipseAngle(const QRectF& box, QPointF through) {
    const QPointF centre = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    const double dx = through.x() - centre.x();
    const double dy = centre.y() - through.y(); // y grows downwards on the page
    // Dividing by the radii undoes the squeeze: in a box 200 wide and 100 high, a ray through the
    // top right corner gives 45 degrees, not the 26.6 seen on the page. A flat box has a zero
    // radius, and that axis is then left undivided.
    const double angle = std::atan2(ry > 0 ? dy / ry : dy, rx > 0 ? dx / rx : dx);
    return normalisedDegrees(angle * 180.0 / kPi);
}

} // namespace

ArcSweep ArcAngles(const QRectF& box, QPointF from, QPointF to) {
    const double start = ellipseAngle(box, from);
    // The sweep runs counter-clockwise from start, across three o'clock if need be: from 350 to 10
    // the difference of -340 becomes 20.
    double span = normalisedDegrees(ellipseAngle(box, to) - start);
    if (span == 0)
        span = 360.0;
    return {start, span};
}

// The painter is held by reference and must outlive the canvas. The cell is at least one unit
// because hatch divides by it and steps along it; zero would leave its loop without an end.
PainterCanvas::PainterCanvas(QPainter& painter, double fontDpi, double hatchCell)
    : painter_(painter), fontDpi_(fontDpi), hatchCell_(std::max(1.0, hatchCell)) {}

QFont PainterCanvas::qtFont(const FontSpec& wanted) const {
    QFont font(wanted.name);
    // Heavy cuts such as "Arial Black" are often not installed; the family's heaviest weight
    // looks closer than the plain sans-serif fontconfig would put in their place.
    if (wanted.name.endsWith(kBlackSuffix) && !QFontDatabase::hasFamily(wanted.name)) {
        font.setFamily(wanted.name.chopped(kBlackSuffix.size()));
        font.setWeight(QFont::Black);
    }
    // Set only when wanted, since setBold(false) would put the weight back to normal and undo the
    // Black chosen above.
    if (wanted.bold)
        font.setBold(true);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    font.setStrikeOut(wanted.strikeOut);
    // Size in pixels, so that fontDpi_ alone decides it and not the device's own resolution: 12
    // points at 96 dpi are 16 pixels. The lower bound matters because Qt refuses a pixel size of
    // zero.
    const double pixels = double(wanted.size) * fontDpi_ / 72.0;
    font.setPixelSize(int(std::clamp(std::round(pixels), 1.0, 1.0e6)));
    return font;
}

// The width is the advance and the height that of the font, whatever letters the text holds.
QSize PainterCanvas::textExtent(const QString& text) {
    const QFontMetrics metrics(qtFont(font), painter_.device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void PainterCanvas::textOut(QPoint at, const QString& text) {
    const QFont qfont = qtFont(font);
    const QFontMetrics metrics(qfont, painter_.device());
    painter_.save();
    // With the origin moved to the text's top-left corner, the rotation turns about that corner.
    // An angle of 900 makes the text run upwards.
    painter_.translate(at);
    if (font.angle != 0)
        painter_.rotate(-font.angle / 10.0); // the painter turns clockwise
    if (brush.style == BrushStyle::Solid)
        painter_.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()),
                          brush.color);
    painter_.setFont(qfont);
    painter_.setPen(font.color);
    // drawText wants the baseline, while callers give the top, so the text goes down by the
    // ascent.
    painter_.drawText(QPoint(0, metrics.ascent()), text);
    painter_.restore();
}

// Width 0 would be Qt's cosmetic pen, one pixel wide at any scale; with at least 1 the line
// follows the painter's transform.
void PainterCanvas::applyPen() {
    painter_.setPen(
        QPen(pen.color, std::max(1, pen.width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void PainterCanvas::polyline(const QList<QPoint>& points) {
    applyPen();
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(points.constData(), int(points.size()));
}

void PainterCanvas::rectangle(QPoint corner1, QPoint corner2) {
    QPainterPath shape;
    shape.addRect(box(corner1, corner2));
    fillAndOutline(shape);
}

void PainterCanvas::roundRect(QPoint corner1, QPoint corner2, QSize cornerEllipse) {
    QPainterPath shape;
    // The canvas call gives the full size of the corner ellipse and Qt wants radii, hence the
    // halves.
    shape.addRoundedRect(box(corner1, corner2), cornerEllipse.width() / 2.0,
                         cornerEllipse.height() / 2.0);
    fillAndOutline(shape);
}

void PainterCanvas::ellipse(QPoint corner1, QPoint corner2) {
    QPainterPath shape;
    shape.addEllipse(box(corner1, corner2));
    fillAndOutline(shape);
}

void PainterCanvas::arc(QPoint corner1, QPoint corner2, QPoint from, QPoint to) {
    const QRectF rect = box(corner1, corner2);
    const ArcSweep sweep = ArcAngles(rect, from, to);
    applyPen();
    painter_.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 90 degrees are passed as 1440.
    painter_.drawArc(rect, int(std::lround(sweep.startDegrees * 16)),
                     int(std::lround(sweep.spanDegrees * 16)));
}

// The fill comes first so that the outline lies whole on top of its edge. Styles other than solid
// and clear go to hatch.
void PainterCanvas::fillAndOutline(const QPainterPath& shape) {
    switch (brush.style) {
    case BrushStyle::Solid:
        painter_.fillPath(shape, brush.color);
        break;
    case BrushStyle::Clear:
        break;
    default:
        hatch(shape);
        break;
    }
    applyPen();
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(shape);
}

// Hatch lines lie on a grid fixed to the device's origin, as a platform hatch brush does, so
// boxes side by side continue each other's pattern.
void PainterCanvas::hatch(const QPainterPath& shape) {
    const QPaintDevice* device = painter_.device();
    // The device's area in the painter's current coordinates. Cutting the shape down to it bounds
    // the number of lines, even for a shape far larger than the page or zoomed well beyond the
    // window.
    const QRectF visible =
        painter_.transform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    const QRectF area = shape.boundingRect().intersected(visible);
    if (area.isEmpty())
        return;
    const double cell = hatchCell_;
    const bool horizontal =
        brush.style == BrushStyle::Horizontal || brush.style == BrushStyle::Cross;
    const bool vertical = brush.style == BrushStyle::Vertical || brush.style == BrushStyle::Cross;
    const bool falling = brush.style == BrushStyle::FDiagonal ||
                         brush.style == BrushStyle::DiagCross; // top left to bottom right
    const bool rising = brush.style == BrushStyle::BDiagonal ||
                        brush.style == BrushStyle::DiagCross; // bottom left to top right
    const double top = area.top();
    const double bottom = area.bottom();
    const double left = area.left();
    const double right = area.right();

    painter_.save();
    painter_.setClipPath(shape, Qt::IntersectClip);
    painter_.setPen(QPen(brush.color, std::max(1.0, cell / 8), Qt::SolidLine, Qt::FlatCap));
    auto lines = [&](double from, double to, auto draw) {
        // Starts at the first multiple of the cell inside the range: from 13 with cell 5 the lines
        // are at 15, 20 and so on. Counting from zero and not from the shape's edge is what makes
        // neighbouring patterns meet.
        for (double k = std::ceil(from / cell); k * cell <= to; ++k)
            draw(k * cell);
    };
    if (horizontal)
        lines(top, bottom,
              [&](double y) { painter_.drawLine(QPointF(left, y), QPointF(right, y)); });
    if (vertical)
        lines(left, right,
              [&](double x) { painter_.drawLine(QPointF(x, top), QPointF(x, bottom)); });
    // The range of c spans the area's bottom left to top right corner. For 100 by 50 at the origin
    // it is -50 to 100, and c = 0 runs from (0, 0) to (50, 50); the clip removes what sticks out.
    if (falling) // x - y = c
        lines(left - bottom, right - top, [&](double c) {
            painter_.drawLine(QPointF(top + c, top), QPointF(bottom + c, bottom));
        });
    if (rising) // x + y = c
        lines(left + top, right + bottom, [&](double c) {
            painter_.drawLine(QPointF(c - top, top), QPointF(c - bottom, bottom));
        });
    painter_.restore();
}

} // namespace printing
