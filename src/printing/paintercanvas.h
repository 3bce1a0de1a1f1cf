#pragma once

#include "printing/canvas.h"

#include <QFont>
#include <QRectF>

class QPainter;
class QPainterPath;

namespace printing {

// A canvas over a QPainter that is already active on its device (a widget, an image or a
// printer). Font sizes are points at fontDpi; the preview passes the screen's 96 whatever the
// screen really has, so the page looks the same everywhere. Hatching is drawn as lines
// `hatchCell` device units apart, so that it shows on paper as it does on screen.
class PainterCanvas : public Canvas {
public:
    PainterCanvas(QPainter& painter, double fontDpi, double hatchCell);

    QSize textExtent(const QString& text) override;
    void textOut(QPoint at, const QString& text) override;
    void polyline(const QList<QPoint>& points) override;
    void rectangle(QPoint corner1, QPoint corner2) override;
    void roundRect(QPoint corner1, QPoint corner2, QSize cornerEllipse) override;
    void ellipse(QPoint corner1, QPoint corner2) override;
    void arc(QPoint corner1, QPoint corner2, QPoint from, QPoint to) override;

    // The font the painter gets for `wanted`.
    QFont qtFont(const FontSpec& wanted) const;

private:
    void applyPen();
    void fillAndOutline(const QPainterPath& shape);
    void hatch(const QPainterPath& shape);

    QPainter& painter_;
    double fontDpi_;
    double hatchCell_;
};

// Where an arc given by two rays starts and how far it runs, in degrees counter-clockwise from
// three o'clock, as QPainter::drawArc wants them. QPainter measures the angle on the circle the
// ellipse is squeezed from, not along the ray, so a point off the axes needs converting. Equal
// rays give the full ellipse.
struct ArcSweep {
    double startDegrees;
    double spanDegrees;
};
ArcSweep ArcAngles(const QRectF& box, QPointF from, QPointF to);

} // namespace printing
