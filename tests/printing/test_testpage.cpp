/*
 * Checks the test page as recorded draw calls and as pixels on a real image. Most tests draw onto
 * the fixture's recording canvas and compare texts, shapes, fonts and positions with figures
 * worked out at 5 units a millimetre. A CanvasScope sends the drawing to another canvas for the
 * length of a block, which lets one test compare a direct drawing with what PageDrawProc draws,
 * and another paint through QPainter. On a canvas taken over this way SetupPage runs before
 * TestPage, and in the image test after the settings are written.
 */
#include "support/printfixture.h"

#include "printing/page.h"
#include "printing/paintercanvas.h"
#include "printing/testpage.h"
#include "settings/settingsfile.h"

#include <QImage>
#include <QPainter>

using namespace printing;
using Kind = DrawCall::Kind;

namespace {

// Nine runs of ten digits and two more: 92 characters.
QString ruler() {
    return QStringLiteral("1234567890").repeated(9) + QStringLiteral("12");
}

QString star(int degrees) {
    return QStringLiteral("Rotert tekst, %1 grader").arg(degrees);
}

class TestPageTest : public PrintTest {
protected:
    // Runs before each test body. Zero margins leave no offset in the sums: 30 mm is simply 150
    // units.
    TestPageTest() { setupWithMargins(0, 0, 0, 0); }
};

// With no margins the page's millimetres are the frame's; the recording canvas's font model
// makes every line height and width a number worked out by hand below.
TEST_F(TestPageTest, DrawsEveryStepInOrder) {
    TestPage();

    // The empty strings and the single space are draw calls too. The whole list is compared, so
    // dropping one shifts every text after it.
    QStringList expected = {
        QStringLiteral("Test utskrift"), QString(), QStringLiteral(" "), QStringLiteral("e-post:"),
        QStringLiteral("telefon:"), QStringLiteral("telefax:"), QStringLiteral("mobiltlf.:"),
        QStringLiteral("org.nr.:"), QString(), QString(), QString(), QString(), QString(),
        QStringLiteral("TESTING"), QStringLiteral("Test 123"), QStringLiteral("Ny linje under"),
        QStringLiteral("Skal være på"), QStringLiteral("Samme vertikale linje"),
        QStringLiteral("Testing 1234"),
        // Half the frame, 520 units, less half of 19 characters of 13.
        QStringLiteral("397-tegningskilde: TEST"), ruler(),
        QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 ÆØÅ"),
        QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 xxx "
                       "ÆØÅ Dette er en test 123 ÆØÅ")};
    // From 10 to 360 degrees: the full turn is drawn, the unturned text is not.
    for (int i = 1; i <= 36; ++i)
        expected.append(star(10 * i));
    EXPECT_EQ(canvas.texts(), expected);

    // The cylinder: two lines, the left half of an ellipse, two ellipses at the right end.
    const QList<DrawCall> lines = canvas.of(Kind::Polyline);
    // Finds a polyline anywhere among the recorded ones, but its points must match in full,
    // including their order and the repeated first point of a closed shape.
    auto drawn = [&lines](const QList<QPoint>& points) {
        return std::any_of(lines.begin(), lines.end(),
                           [&points](const DrawCall& call) { return call.points == points; });
    };
    EXPECT_TRUE(drawn({{150, 200}, {850, 200}}));
    EXPECT_TRUE(drawn({{150, 700}, {850, 700}}));
    const QList<DrawCall> arcs = canvas.of(Kind::Arc);
    ASSERT_EQ(arcs.size(), 1);
    // The box is centred on x = (50 + 250) / 2 = 150, where both lines begin. The last two points
    // are the arc's ends, top and bottom centre, so it joins the lines.
    EXPECT_EQ(arcs[0].points, (QList<QPoint>{{50, 200}, {250, 700}, {150, 200}, {150, 700}}));
    const QList<DrawCall> ellipses = canvas.of(Kind::Ellipse);
    ASSERT_EQ(ellipses.size(), 2);
    EXPECT_EQ(ellipses[0].points, (QList<QPoint>{{750, 200}, {950, 700}}));
    // The inner ellipse shares the centre (850, 450), drawn in by 15 units at each side and 25 at
    // top and bottom.
    EXPECT_EQ(ellipses[1].points, (QList<QPoint>{{765, 225}, {935, 675}}));
    EXPECT_EQ(ellipses[0].pen.width, 1);
    // The arrow at (123, 50) mm, shaft 2 mm: T is 47.
    EXPECT_TRUE(drawn({{625, 245},
                       {615, 245},
                       {615, 255},
                       {625, 255},
                       {625, 265},
                       {640, 250},
                       {625, 235},
                       {625, 245}}));
    // The vertical line at x 110 mm, 30 mm long.
    EXPECT_TRUE(drawn({{550, 850}, {550, 1000}}));

    const QList<DrawCall> boxes = canvas.of(Kind::Rectangle);
    ASSERT_EQ(boxes.size(), 3); // the frame and the two hatched boxes
    // In millimetres 31 to 39 across and 181 to 189 down: an 8 mm square. The second lies 15 mm
    // lower.
    EXPECT_EQ(boxes[1].points, (QList<QPoint>{{155, 905}, {195, 945}}));
    EXPECT_EQ(boxes[2].points, (QList<QPoint>{{155, 980}, {195, 1020}}));
    EXPECT_EQ(boxes[2].brush.style, BrushStyle::DiagCross);
}

TEST_F(TestPageTest, RightAlignedLinesUseTheArialBlackLineHeight) {
    TestPage();
    const QStringList right = {QStringLiteral("Test 123"), QStringLiteral("Ny linje under"),
                               QStringLiteral("Skal være på"),
                               QStringLiteral("Samme vertikale linje")};
    // Arial Black 12 is 16 here, 32 units high: 7 mm a line, from 170 mm down.
    for (int i = 0; i < right.size(); ++i) {
        const DrawCall* call = canvas.text(right[i]);
        ASSERT_TRUE(call) << i;
        EXPECT_EQ(call->font.name, QStringLiteral("Arial Black"));
        EXPECT_EQ(call->font.size, 16);
        // 32 units are 6.4 mm, counted as 7 whole ones, so the lines start at 850, 885, 920 and
        // 955.
        EXPECT_EQ(call->points[0].y(), 5 * (170 + 7 * i));
        // Start plus width is the right edge, 1049 - 455 = 594 for every line. "Test 123" has 8
        // characters of 16, 128 units, and so starts at 466.
        EXPECT_EQ(call->points[0].x() + int(call->text.size()) * 16, 5 * (10 - 101) + 1049);
    }
    const DrawCall* testing = canvas.text(QStringLiteral("Testing 1234"));
    ASSERT_TRUE(testing);
    // The 28 is the four lines of 7 mm above; the text starts 24 mm below them, at y = 1110.
    EXPECT_EQ(testing->points[0], QPoint(5 * 48, 5 * (170 + 28 + 24)));
    EXPECT_EQ(testing->font.size, 13);

    const DrawCall* footer = canvas.text(QStringLiteral("397-tegningskilde: TEST"));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->font.size, 10);
    // Measured up from the bottom edge: a line height of 20, twice the font size, and 10 units
    // more give y = 1454.
    EXPECT_EQ(footer->points[0], QPoint(25, 1484 - (20 + 10)));
    const DrawCall* rulerCall = canvas.text(ruler());
    ASSERT_TRUE(rulerCall);
    EXPECT_EQ(rulerCall->font.name, QStringLiteral("Courier New"));
    EXPECT_EQ(rulerCall->points[0], QPoint(5, 105));
}

TEST_F(TestPageTest, StarTurnsThirtySixTextsAroundOnePoint) {
    TestPage();
    int turned = 0;
    for (const DrawCall& call : canvas.of(Kind::Text)) {
        // Other texts are passed over, so the final count is what fails if the star is missing.
        if (!call.text.startsWith(QStringLiteral("Rotert tekst, ")))
            continue;
        ++turned;
        EXPECT_EQ(call.text, star(10 * turned));
        // The font's angle is in tenths of a degree: 10 degrees is 100, and the last text has
        // 3600, not 0.
        EXPECT_EQ(call.font.angle, 100 * turned);
        EXPECT_EQ(call.font.name, QStringLiteral("Arial"));
        EXPECT_EQ(call.font.size, 16);
        EXPECT_EQ(call.points[0], QPoint(500, 1250));
    }
    EXPECT_EQ(turned, 36);
    // The turn must not stay behind in the canvas's font, or later text would be slanted.
    EXPECT_EQ(canvas.font.angle, 0);
}

TEST_F(TestPageTest, IsThePageDrawnAtStart) {
    RecordingCanvas direct;
    {
        CanvasScope scope(&direct);
        SetupPage();
        TestPage();
    }
    SetupPage();
    // The outer call fetches the procedure, the second pair of brackets runs it, now on the
    // fixture's canvas again.
    PageDrawProc()();
    ASSERT_EQ(canvas.calls.size(), direct.calls.size());
    EXPECT_EQ(canvas.texts(), direct.texts());
}

// Bad settings on a real painter: the page still draws and nothing overflows unreported.
TEST_F(TestPageTest, DrawsOnAnImageWhateverTheSettingsSay) {
    // Must name every key used in the rows below; a key left out would keep its value into the
    // next row.
    const char* const keys[] = {"Skriver_VenstreMarg", "Skriver_ToppMarg",   "Skriver_HoyreMarg",
                                "Skriver_BunnMarg",    "Skriver_HeaderFont", "Skriver_Font",
                                "Firma_Navn",          "Firma_Epost"};
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QString>> settings;
        // False demands that no new error is logged, not merely that one is allowed.
        bool reported;
        int minInk; // dark pixels in every ninth
    } cases[] = {
        {"plain", {}, false, 1000},
        // The frame lies off the image; what matters is that nothing breaks.
        {"margins wider than the page",
         {{"Skriver_VenstreMarg", QStringLiteral("400")},
          {"Skriver_ToppMarg", QStringLiteral("500")},
          {"Skriver_HoyreMarg", QStringLiteral("400")}},
         false,
         0},
        {"margin beyond 32 bits", {{"Skriver_BunnMarg", QStringLiteral("2000000000")}}, true, 1000},
        {"unknown fonts",
         {{"Skriver_HeaderFont", QStringLiteral("Ingen Slik Skrift")},
          {"Skriver_Font", QStringLiteral("Ingen Slik Skrift")}},
         false,
         1000},
        {"huge company texts",
         {{"Firma_Navn", QStringLiteral("Ærlig og Ålreit AS ").repeated(5000)},
          {"Firma_Epost", QStringLiteral("x").repeated(100000)}},
         false,
         1000},
    };
    for (const auto& c : cases) {
        for (const char* key : keys)
            settings::IniWriteString(QLatin1String(key), QString());
        for (const auto& [key, value] : c.settings)
            settings::IniWriteString(QLatin1String(key), value);
        // The log grows from row to row, so only errors added after this point count.
        const qsizetype errorsBefore = loggedErrors().size();
        QImage image(1050, 1485, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, which could pass for ink.
        image.fill(Qt::white);
        {
            // The block closes before the pixels are read. Its objects go in reverse order: the
            // scope, the canvas, then the painter, which ends painting on the image.
            QPainter painter(&image);
            PainterCanvas painterCanvas(painter, 96, 8);
            CanvasScope scope(&painterCanvas);
            SetupPage();
            TestPage();
        }
        int ink = 0;
        // Steps of 3 both ways sample 350 by 495 points, and each one darker than mid-grey adds 1.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                ink += qGray(image.pixel(x, y)) < 128;
        }
        EXPECT_GE(ink, c.minInk) << c.name;
        EXPECT_EQ(loggedErrors().size() > errorsBefore, c.reported) << c.name;
    }
}

} // namespace
