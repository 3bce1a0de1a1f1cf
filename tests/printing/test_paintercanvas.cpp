/*
 * Draws with the Qt-backed canvas on a 200 by 200 image and counts dark pixels to see where lines,
 * hatching and text end up; arc angles and font sizes are checked as plain numbers. The fixture
 * keeps a painter open on the image and the canvas draws through it, with pen, brush and font set
 * as fields beforehand. Counting pixels closes the painter, so a test that wants to draw again has
 * to begin it again first.
 */
#include "printing/paintercanvas.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace printing;

namespace {

// Angles run counter-clockwise from the right, found by scaling each point's distance from the
// centre by the half axes. For the 2:1 box that is 100 / 100 across and 50 / 50 up, so 45 degrees.
TEST(PainterCanvas, ArcAnglesFollowTheRaysNotTheCircle) {
    const struct {
        QRectF box;
        QPointF from, to;
        double start, span;
    } cases[] = {
        // The test page's cylinder end: top middle counter-clockwise to bottom middle.
        {{0, 0, 40, 100}, {20, 0}, {20, 100}, 90, 180},
        {{0, 0, 40, 100}, {20, 100}, {20, 0}, 270, 180},
        {{0, 0, 40, 100}, {40, 50}, {0, 50}, 0, 180},
        // Rays far outside the box count only by their direction.
        {{0, 0, 40, 100}, {1000, 50}, {20, -500}, 0, 90},
        // The corner of a 2:1 box lies on the ray at 26.6 degrees, which meets the ellipse
        // where its squeezed circle has 45.
        {{0, 0, 200, 100}, {200, 0}, {0, 0}, 45, 90},
        // Equal rays: the whole ellipse.
        {{0, 0, 40, 100}, {40, 0}, {40, 0}, 45, 360},
    };
    for (const auto& c : cases) {
        const ArcSweep sweep = ArcAngles(c.box, c.from, c.to);
        EXPECT_NEAR(sweep.startDegrees, c.start, 0.01) << c.from.x() << "," << c.from.y();
        EXPECT_NEAR(sweep.spanDegrees, c.span, 0.01) << c.to.x() << "," << c.to.y();
    }
}

class OnImage : public ::testing::Test {
protected:
    OnImage() : image(200, 200, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
    }

    // Dark pixels inside a rectangle of the image.
    int ink(const QRect& area) {
        // Pixels are read only after the painter has ended, so that everything it drew is in the
        // image.
        if (painter.isActive())
            painter.end();
        int dark = 0;
        // QRect's bottom and right are the last row and column inside, hence <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        return dark;
    }

    // The image is declared before the painter, so it is destroyed after it; a QPainter must not
    // outlive the device it paints on.
    QImage image;
    QPainter painter;
    PainterCanvas canvas{painter, 96, 8};
};

// From top middle counter-clockwise to bottom middle is the left half, whose outermost point is at
// x 50; the right half would pass x 150.
TEST_F(OnImage, ArcDrawsOnlyItsSideOfTheEllipse) {
    canvas.arc({50, 0}, {150, 200}, {100, 0}, {100, 200});
    EXPECT_GT(ink({40, 90, 20, 20}), 0);  // left
    EXPECT_EQ(ink({140, 90, 20, 20}), 0); // right
}

TEST_F(OnImage, HatchingStaysInsideItsBoxAndLeavesNoFrame) {
    // White on white hides the outline, so ink can only come from the brush.
    canvas.pen.color = Qt::white;
    canvas.brush = {Qt::black, BrushStyle::DiagCross};
    canvas.rectangle({20, 20}, {100, 100});
    canvas.brush = {Qt::black, BrushStyle::Clear};
    canvas.rectangle({120, 20}, {180, 100});
    const int inside = ink({24, 24, 72, 72});
    EXPECT_GT(inside, 72 * 72 / 10);
    EXPECT_LT(inside, 72 * 72 * 2 / 3); // lines, not a black square
    EXPECT_EQ(ink({0, 0, 200, 18}), 0);
    EXPECT_EQ(ink({0, 102, 200, 98}), 0);
    EXPECT_EQ(ink({120, 20, 60, 80}), 0);
}

TEST_F(OnImage, HatchStylesDrawTheirOwnLines) {
    const struct {
        BrushStyle style;
        bool rows, columns;
    } cases[] = {{BrushStyle::Horizontal, true, false},
                 {BrushStyle::Vertical, false, true},
                 {BrushStyle::Cross, true, true}};
    for (const auto& c : cases) {
        image.fill(Qt::white);
        // The first round uses the painter from the fixture; the later ones must reopen it, since
        // each round ends it before reading.
        if (!painter.isActive())
            painter.begin(&image);
        canvas.brush = {Qt::black, c.style};
        canvas.pen.color = Qt::white;
        canvas.rectangle({20, 20}, {100, 100});
        // A full row of ink across the box, or a full column down it.
        bool row = false, column = false;
        painter.end();
        // Two pixels at each side are left out to stay clear of the white outline. Here i is the
        // row in one check and the column in the other, and one light pixel is enough to break a
        // line.
        for (int i = 22; i < 98; ++i) {
            bool fullRow = true, fullColumn = true;
            for (int j = 22; j < 98; ++j) {
                fullRow = fullRow && qGray(image.pixel(j, i)) < 128;
                fullColumn = fullColumn && qGray(image.pixel(i, j)) < 128;
            }
            row = row || fullRow;
            column = column || fullColumn;
        }
        EXPECT_EQ(row, c.rows) << int(c.style);
        EXPECT_EQ(column, c.columns) << int(c.style);
    }
}

TEST_F(OnImage, TextSitsBelowItsPointOverTheBrushBox) {
    canvas.font.size = 20;
    const QSize extent = canvas.textExtent(QStringLiteral("Test"));
    const int area = extent.width() * extent.height();
    canvas.brush = {Qt::black, BrushStyle::Solid};
    canvas.font.color = Qt::white;
    canvas.textOut({10, 100}, QStringLiteral("Test"));
    EXPECT_GT(ink(QRect(QPoint(10, 100), extent)), area * 2 / 3); // black box, white letters
    EXPECT_EQ(ink({0, 0, 200, 100}), 0);

    image.fill(Qt::white);
    painter.begin(&image);
    canvas.brush.style = BrushStyle::Clear;
    canvas.font.color = Qt::black;
    canvas.textOut({10, 100}, QStringLiteral("Test"));
    const int letters = ink(QRect(QPoint(10, 100), extent));
    EXPECT_GT(letters, 0);
    EXPECT_LT(letters, area / 2);
    EXPECT_EQ(ink({0, 0, 200, 100}), 0);
}

TEST_F(OnImage, TurnedTextRunsCounterClockwiseFromItsPoint) {
    canvas.font.size = 20;
    canvas.brush.style = BrushStyle::Clear;
    canvas.font.angle = 900; // a quarter turn: the text reads upwards
    const QSize extent = canvas.textExtent(QStringLiteral("Test"));
    canvas.textOut({100, 150}, QStringLiteral("Test"));
    // After a quarter turn width and height change places: the text rises by its width from y 150
    // and spreads by its height to the right of x 100.
    EXPECT_GT(ink({100, 150 - extent.width(), extent.height(), extent.width()}), 0);
    EXPECT_EQ(ink({0, 0, 99, 200}), 0);
    EXPECT_EQ(ink({0, 152, 200, 48}), 0);
}

TEST_F(OnImage, FontsArePointsAtTheGivenResolution) {
    canvas.font = {QStringLiteral("Arial"), 10};
    const int at96 = canvas.textExtent(QStringLiteral("@My")).height();
    PainterCanvas printer(painter, 1200, 75);
    printer.font = canvas.font;
    const int at1200 = printer.textExtent(QStringLiteral("@My")).height();
    // 1200 / 96 is 12.5; a tenth either way allows for rounding, such as 10 points at 96 being
    // 13.33 but set as 13 pixels.
    EXPECT_NEAR(at1200, at96 * 12.5, at96 * 12.5 * 0.1);
    EXPECT_EQ(canvas.qtFont(canvas.font).pixelSize(), 13);

    // A heavy cut that is not installed comes as the family's heaviest weight, wider than
    // the plain one; an unknown family still has a size.
    FontSpec black{QStringLiteral("Arial Black"), 12};
    const QFont heavy = canvas.qtFont(black);
    EXPECT_GE(QFontInfo(heavy).weight(), int(QFont::Bold));
    canvas.font = black;
    const int heavyWidth = canvas.textExtent(QStringLiteral("testing")).width();
    canvas.font.name = QStringLiteral("Arial");
    EXPECT_GT(heavyWidth, canvas.textExtent(QStringLiteral("testing")).width());
    canvas.font.name = QStringLiteral("Ingen Slik Skrift");
    EXPECT_GT(canvas.textExtent(QStringLiteral("TESTING")).width(), 0);
    canvas.font.size = 0;
    EXPECT_GT(canvas.textExtent(QStringLiteral("TESTING")).height(), 0);
}

} // namespace
