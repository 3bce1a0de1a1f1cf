#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace printing {

// The brush styles by the numbers the page-drawing routines pass to PatternBox.
enum class BrushStyle {
    Solid = 0,
    Clear = 1,
    Horizontal = 2,
    Vertical = 3,
    FDiagonal = 4,
    BDiagonal = 5,
    Cross = 6,
    DiagCross = 7,
};

struct FontSpec {
    QString name = QStringLiteral("Arial");
    int size = 8; // points
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int angle = 0; // tenths of a degree, counter-clockwise
};

struct PenSpec {
    int width = 1; // device units
    QColor color = Qt::black;
};

struct BrushSpec {
    QColor color = Qt::white;
    BrushStyle style = BrushStyle::Solid;
};

// The drawing surface of the current page: the preview's paint area or the printer. It keeps a
// font, a pen and a brush that the drawing calls use, and works in device units throughout.
// Rectangles, ellipses and arcs take their box as two corner points.
class Canvas {
public:
    virtual ~Canvas() = default;

    FontSpec font;
    PenSpec pen;
    BrushSpec brush;

    // Width and height of a text in the current font, turning ignored.
    virtual QSize textExtent(const QString& text) = 0;
    // The text with its top-left corner at the point, turned around that point by font.angle;
    // over a box in the brush colour while the brush is solid.
    virtual void textOut(QPoint at, const QString& text) = 0;
    // Straight lines joining the points in order; never filled.
    virtual void polyline(const QList<QPoint>& points) = 0;
    // The closed shapes are outlined with the pen and filled with the brush.
    virtual void rectangle(QPoint corner1, QPoint corner2) = 0;
    virtual void roundRect(QPoint corner1, QPoint corner2, QSize cornerEllipse) = 0;
    virtual void ellipse(QPoint corner1, QPoint corner2) = 0;
    // The outline of the ellipse in the box, counter-clockwise from where the ray from its
    // centre through `from` meets it to where the ray through `to` does; not filled.
    virtual void arc(QPoint corner1, QPoint corner2, QPoint from, QPoint to) = 0;
};

} // namespace printing
