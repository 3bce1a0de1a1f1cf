/*
 * Checks page arithmetic by drawing on a recording canvas and comparing the recorded calls with
 * numbers worked out by hand. Setup turns page size, orientation and margins into a scale, a frame
 * and a cursor, and later moves and draws build on those. This state is shared through free
 * functions, so mode, orientation and margins go in before setup, and a result depends on the
 * calls before it. The preview uses 5 units a millimetre; with a printer the scale comes from its
 * page.
 */
#include "support/printfixture.h"

#include "printing/page.h"
#include "settings/settingsfile.h"

#include <climits>

using namespace printing;
using Kind = DrawCall::Kind;

namespace {

// Edges are in device units, and the right and bottom ones are the last unit inside: a page 1050
// wide ends at 1049, and 10 mm of margin makes that 1049 - 50 = 999. The millimetre fields drop
// the fraction, so 999 / 5 gives 199.
struct PageCase {
    const char* name;
    bool landscape;
    int margin; // all four
    QSize page;
    int left, top, right, bottom;
    int halfWidthMm, rightMm, bottomMm;
};

class SetupPageCases : public PrintTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SetupPageCases, FrameFromMarginsInThePreview) {
    const PageCase& c = GetParam();
    SetLandscape(c.landscape);
    setupWithMargins(c.margin, c.margin, c.margin, c.margin);
    EXPECT_EQ(DotsPerMm(), 5.0);
    EXPECT_EQ(PageSize(), c.page);
    EXPECT_EQ(LeftEdge(), c.left);
    EXPECT_EQ(TopEdge(), c.top);
    EXPECT_EQ(RightEdge(), c.right);
    EXPECT_EQ(BottomEdge(), c.bottom);
    EXPECT_EQ(HalfWidthMm(), c.halfWidthMm);
    EXPECT_EQ(RightMm(), c.rightMm);
    EXPECT_EQ(BottomMm(), c.bottomMm);
    EXPECT_EQ(CursorX(), c.margin);
    EXPECT_EQ(CursorY(), c.margin);
}

INSTANTIATE_TEST_SUITE_P(
    Print, SetupPageCases,
    ::testing::Values(
        PageCase{"NoMargins", false, 0, {1050, 1485}, 0, 0, 1049, 1484, 104, 209, 296},
        PageCase{"Margins10", false, 10, {1050, 1485}, 50, 50, 999, 1434, 94, 199, 286},
        PageCase{"Landscape10", true, 10, {1485, 1050}, 50, 50, 1434, 999, 138, 286, 199}),
    [](const auto& info) { return std::string(info.param.name); });

// The short side of the page counts as 210 mm, so 4960 / 210 gives 23.619 units a millimetre.
// Turning the page swaps the sides but keeps the scale, because 4960 is still the shorter one.
TEST_F(PrintTest, PrinterPageScalesByItsShortSide) {
    FakePrinter* printer = installFakePrinter(QSize(4960, 7016));
    SetPrinting(true);
    setupWithMargins(10, 0, 0, 0);
    EXPECT_NEAR(DotsPerMm(), 23.619, 0.001);
    EXPECT_EQ(PageSize(), QSize(4960, 7016));
    EXPECT_EQ(LeftEdge(), 236);
    EXPECT_EQ(RightEdge(), 4959);
    MoveX(0);
    EXPECT_EQ(CursorX(), 9); // one millimetre short of the margin, as the whole part falls

    SetLandscape(true);
    SetupPage();
    EXPECT_TRUE(printer->landscape());
    EXPECT_EQ(PageSize(), QSize(7016, 4960));
    EXPECT_NEAR(DotsPerMm(), 23.619, 0.001);
}

// A page without size would give a scale of zero. Setup falls back to the preview's 5 units and
// logs one error, so later divisions have a divisor.
TEST_F(PrintTest, PrinterWithAnEmptyPageStillGivesAScale) {
    installFakePrinter(QSize(0, 0));
    SetPrinting(true);
    setupWithMargins(10, 10, 10, 10);
    EXPECT_EQ(DotsPerMm(), 5.0);
    EXPECT_EQ(loggedErrors().size(), 1);
    MoveX(3);
    DrawLine(0, 0, 10, 0); // nothing divides by zero
    EXPECT_EQ(canvas.of(Kind::Polyline).size(), 1);
}

struct MarginCase {
    const char* name;
    QString value; // "Skriver_VenstreMarg" as the file holds it
    int expectedLeftEdge;
    bool reported;
};

class BadMargins : public PrintTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(BadMargins, PageStillDraws) {
    const MarginCase& c = GetParam();
    if (!c.value.isNull())
        settings::IniWriteString(QStringLiteral("Skriver_VenstreMarg"), c.value);
    SetupPage();
    EXPECT_EQ(LeftEdge(), c.expectedLeftEdge);
    EXPECT_EQ(!loggedErrors().isEmpty(), c.reported) << loggedErrors().join(u'\n').toStdString();
    PageDrawProc()(); // the test page, on whatever frame that gave
    EXPECT_GT(canvas.calls.size(), 100);
}

// A margin that can be computed is used even when it lies off the page: 300 mm gives 1500 on a
// page 1050 wide, and -20 gives -100. But 999999999 * 5 exceeds INT_MAX, so the edge becomes 0 and
// an error is logged.
INSTANTIATE_TEST_SUITE_P(
    Print, BadMargins,
    ::testing::Values(MarginCase{"Missing", QString(), 0, false},
                      MarginCase{"NotANumber", QStringLiteral("ti"), 0, false},
                      MarginCase{"WiderThanThePage", QStringLiteral("300"), 1500, false},
                      MarginCase{"Negative", QStringLiteral("-20"), -100, false},
                      MarginCase{"BeyondThirtyTwoBits", QStringLiteral("999999999"), 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Records where SetupPage puts the page in the preview window.
class FakePreviewArea : public PreviewArea {
public:
    explicit FakePreviewArea(int width) : width_(width) {}
    int clientWidth() const override { return width_; }
    void placePage(QSize size, int left) override { placed.append({size, left}); }
    QList<std::pair<QSize, int>> placed;

private:
    int width_;
};

// Half of the spare width goes to the left, (2000 - 1050) / 2 = 475. One spare unit gives 1 / 2 =
// 0, and a window narrower than the page gives 0 as well, not a negative position.
TEST_F(PrintTest, PreviewCentresThePageInAWiderWindow) {
    const struct {
        int clientWidth;
        int left;
    } cases[] = {{2000, 475}, {1051, 0}, {1050, 0}, {300, 0}};
    for (const auto& c : cases) {
        FakePreviewArea area(c.clientWidth);
        SetPreviewArea(&area);
        SetupPage();
        ASSERT_EQ(area.placed.size(), 1) << c.clientWidth;
        EXPECT_EQ(area.placed[0].first, QSize(1050, 1485));
        EXPECT_EQ(area.placed[0].second, c.left) << c.clientWidth;
        EXPECT_EQ(PageLeft(), c.left);
    }
    // A print job leaves the preview where it is.
    FakePreviewArea area(2000);
    SetPreviewArea(&area);
    installFakePrinter();
    SetPrinting(true);
    SetupPage();
    EXPECT_TRUE(area.placed.isEmpty());
    // The area is a local variable, so the layer must drop its pointer before the test returns.
    SetPreviewArea(nullptr);
}

// Moves count from the margins, not from the last position: with the cursor on 27, MoveY(INT_MIN +
// 5) gives INT_MIN + 25, which is the top margin of 20 added. A sum that overflows is logged and
// leaves that coordinate as it was.
TEST_F(PrintTest, CursorMovesFromTheFrameEdges) {
    setupWithMargins(10, 20, 0, 0);
    MoveX(0);
    MoveY(0);
    EXPECT_EQ(CursorX(), 10);
    EXPECT_EQ(CursorY(), 20);
    MoveX(-15);
    MoveY(7);
    EXPECT_EQ(CursorX(), -5);
    EXPECT_EQ(CursorY(), 27);
    MoveX(INT_MAX); // 10 more would not fit
    MoveY(INT_MIN + 5);
    EXPECT_EQ(CursorX(), -5);
    EXPECT_EQ(CursorY(), INT_MIN + 25);
    EXPECT_EQ(loggedErrors().size(), 1);
}

// The step is factor times line height, with halves going to the even number: 0.25 * 6 = 1.5 gives
// 2, 1.25 * 6 = 7.5 gives 8, but 0.75 * 6 = 4.5 gives 4 and not 5.
TEST_F(PrintTest, LineFeedRoundsHalvesToEven) {
    setupWithMargins(0, 0, 0, 0);
    SetFont(QStringLiteral("Arial"), 10); // 13 in the preview: 26 units high, so 6 mm a line
    ASSERT_EQ(LineHeightMm(), 6);
    const struct {
        double factor;
        int step;
    } cases[] = {{1.0, 6}, {0.25, 2}, {0.75, 4}, {1.25, 8}, {-0.25, -2}, {0.0, 0}, {2.0, 12}};
    for (const auto& c : cases) {
        MoveY(100);
        LineFeed(c.factor);
        EXPECT_EQ(CursorY(), 100 + c.step) << c.factor;
    }
    MoveY(INT_MAX - 3);
    LineFeed(1.0);
    EXPECT_EQ(CursorY(), INT_MAX - 3);
    EXPECT_EQ(loggedErrors().size(), 1);
}

TEST_F(PrintTest, FontSizesAreScaledOnlyInThePreview) {
    setupWithMargins(0, 0, 0, 0);
    const int points[] = {6, 8, 10, 12, 16, 20, 22};
    // Four thirds of the points with the fraction dropped: 8 gives 10.67 and so 10, 20 gives 26.67
    // and so 26.
    const int preview[] = {8, 10, 13, 16, 21, 26, 29};
    for (size_t i = 0; i < std::size(points); ++i) {
        SetFontSize(points[i]);
        EXPECT_EQ(canvas.font.size, preview[i]) << points[i];
    }
    installFakePrinter();
    SetPrinting(true);
    SetupPage();
    for (int size : points) {
        SetFontSize(size);
        EXPECT_EQ(canvas.font.size, size);
    }
}

// One step is a third of the scale, cut to whole units before multiplying: 4956 / 210 = 23.6, a
// third is 7.87, so one step is 7 and two are 14, not 15. Zero and negative counts still give a
// pen of 1.
TEST_F(PrintTest, PenWidthIsAThirdOfAMillimetrePerStep) {
    const struct {
        QSize printerPage; // empty for the preview
        int n;
        int width;
    } cases[] = {{{}, 1, 1},          {{}, 2, 2},           {{}, 0, 1},
                 {{}, -4, 1},         {{4956, 7008}, 1, 7}, {{4956, 7008}, 2, 14},
                 {{4956, 7008}, 0, 1}};
    for (const auto& c : cases) {
        // A default QSize is -1 by -1 and therefore not valid, which is how an empty table entry
        // selects the preview.
        if (c.printerPage.isValid())
            installFakePrinter(c.printerPage);
        SetPrinting(c.printerPage.isValid());
        SetupPage();
        SetPenWidth(c.n);
        EXPECT_EQ(canvas.pen.width, c.width) << c.printerPage.width() << " " << c.n;
    }
}

TEST_F(PrintTest, SetFontTakesTheLineHeightFromTheSample) {
    setupWithMargins(0, 0, 0, 0);
    SetFont(QStringLiteral("Times New Roman"), 20); // 26 in the preview, 52 units high
    EXPECT_EQ(canvas.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(canvas.font.size, 26);
    // The height in whole millimetres plus one: 52 units give 10 + 1 = 11, and the 16 units of the
    // smaller font below give 3 + 1 = 4.
    EXPECT_EQ(LineHeightMm(), 52 / 5 + 1);
    SetFont(QString(), 6); // an empty name keeps the font
    EXPECT_EQ(canvas.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(LineHeightMm(), 16 / 5 + 1);
}

// The cursor stands at 15 and 17, and offsets are added in millimetres before scaling. Drawing a
// text also measures it, and the widest so far is kept, which is why the width is set to 0 first.
TEST_F(PrintTest, TextsAreDrawnAtTheCursorAndMeasured) {
    setupWithMargins(10, 10, 10, 10);
    MoveX(5);
    MoveY(7);
    SetFont(QStringLiteral("Arial"), 10); // 13: characters 13 units wide
    SetMaxTextWidthMm(0);
    TextAt(2, 3, QStringLiteral("abcdefghij")); // 130 units, 26 mm
    TextAt(-2, 0, QStringLiteral("ab"));        // narrower: the widest stays
    ASSERT_EQ(canvas.texts(), (QStringList{QStringLiteral("abcdefghij"), QStringLiteral("ab")}));
    EXPECT_EQ(canvas.calls[0].points[0], QPoint(5 * 17, 5 * 20));
    EXPECT_EQ(canvas.calls[1].points[0], QPoint(5 * 13, 5 * 17));
    EXPECT_EQ(MaxTextWidthMm(), 26);
    EXPECT_EQ(LineHeightMm(), 6);

    // A list line stands 1 mm right of the cursor and is drawn before the cursor moves. With line
    // feed on, y is drawn at 17, z at 23, and the cursor ends on 29.
    SetAutoLineFeed(false);
    ListLine(QStringLiteral("x"));
    EXPECT_EQ(canvas.calls.last().points[0], QPoint(5 * 16, 5 * 17));
    EXPECT_EQ(CursorY(), 17);
    SetAutoLineFeed(true);
    ListLine(QStringLiteral("y"));
    ListLine(QStringLiteral("z"));
    EXPECT_EQ(canvas.calls.last().points[0], QPoint(5 * 16, 5 * 23));
    EXPECT_EQ(CursorY(), 29);
}

// Widths chosen so that whole millimetres would put their ends up to 4 units apart.
TEST_F(PrintTest, RightAlignedTextsEndOnOneVerticalLine) {
    setupWithMargins(10, 10, 10, 10);
    MoveX(0);
    MoveY(0);
    SetFont(QStringLiteral("Arial Black"), 12); // 16: characters 16 units wide
    const QStringList texts = {QStringLiteral("Test 123"), QStringLiteral("Ny linje under"),
                               QStringLiteral("Skal være på"),
                               QStringLiteral("Samme vertikale linje"), QStringLiteral("i")};
    for (const QString& text : texts)
        TextRight(100, text);
    ASSERT_EQ(canvas.texts(), texts);
    // The end is fixed in device units, 999 - 505 = 494, and each text starts its own width to the
    // left: 8 characters of 16 units put the first one at 494 - 128 = 366.
    const int end = RightEdge() - 5 * 101; // gap + 1 mm left of the frame's right edge
    for (const DrawCall& call : canvas.calls)
        EXPECT_EQ(call.points[0].x() + int(call.text.size()) * 16, end) << call.text.toStdString();

    MoveX(20); // the line moves with the cursor
    TextRight(0, QStringLiteral("abc"));
    EXPECT_EQ(canvas.calls.last().points[0].x() + 3 * 16, RightEdge() - 5 + 5 * 20);
}

// Angles are tenths of a degree, so 450 is 45 degrees. The angle goes back to 0 after drawing, or
// later texts would slant too. Width and height are measured along the text, as if it were not
// turned.
TEST_F(PrintTest, RotatedTextTurnsAroundItsPointAndLeavesTheFontAsItWas) {
    setupWithMargins(0, 0, 0, 0);
    SetFont(QStringLiteral("Arial"), 12);
    SetMaxTextWidthMm(0);
    RotatedTextAt(450, 100, 250, QStringLiteral("abcdefghij"));
    ASSERT_EQ(canvas.calls.size(), 1);
    EXPECT_EQ(canvas.calls[0].font.angle, 450);
    EXPECT_EQ(canvas.calls[0].points[0], QPoint(500, 1250));
    EXPECT_EQ(canvas.font.angle, 0);
    EXPECT_EQ(MaxTextWidthMm(), 160 / 5);
    EXPECT_EQ(LineHeightMm(), 32 / 5 + 1);
}

// For a line the second pair is a distance from its own start: 5 * (10 + 20 + 140) = 850. For an
// ellipse or arc each pair is a point measured from the cursor, so 180 gives 5 * (10 + 180) = 950.
TEST_F(PrintTest, ShapesAreOffsetsFromTheCursor) {
    setupWithMargins(10, 20, 0, 0);
    DrawLine(20, 0, 140, 0);
    DrawLine(100, 0, 0, 30);
    DrawEllipse(140, 0, 180, 100);
    DrawArc(0, 0, 40, 100, 20, 0, 20, 100);
    const QList<DrawCall>& c = canvas.calls;
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].points, (QList<QPoint>{{150, 100}, {850, 100}}));
    EXPECT_EQ(c[1].points, (QList<QPoint>{{550, 100}, {550, 250}}));
    EXPECT_EQ(c[2].kind, Kind::Ellipse);
    EXPECT_EQ(c[2].points, (QList<QPoint>{{750, 100}, {950, 600}}));
    EXPECT_EQ(c[3].kind, Kind::Arc);
    EXPECT_EQ(c[3].points, (QList<QPoint>{{50, 100}, {250, 600}, {150, 100}, {150, 600}}));
}

// Direction 3 is right and 5 is down; the other values tried draw nothing. The outline closes by
// repeating its first point, and the second list is the first with x and y swapped.
TEST_F(PrintTest, ArrowsPointRightOrDownAndNowhereElse) {
    setupWithMargins(0, 0, 0, 0);
    DrawArrow(10, 20, 4, 3);
    DrawArrow(20, 10, 4, 5);
    for (int direction : {0, 1, 2, 4, 6, 7, -3})
        DrawArrow(10, 20, 4, direction);
    ASSERT_EQ(canvas.calls.size(), 2);
    // X 10, Y 20, S 4, h 2, T 14: a shaft 4 high centred on Y, a head 12 high to the tip at 20.
    EXPECT_EQ(
        canvas.calls[0].points,
        (QList<QPoint>{
            {70, 90}, {50, 90}, {50, 110}, {70, 110}, {70, 130}, {100, 100}, {70, 70}, {70, 90}}));
    // X 20, Y 10, L 14: the same turned to point down.
    EXPECT_EQ(
        canvas.calls[1].points,
        (QList<QPoint>{
            {90, 70}, {90, 50}, {110, 50}, {110, 70}, {130, 70}, {100, 100}, {70, 70}, {90, 70}}));
}

// Red and yellow are set first to show that the call neither uses them nor puts them back. It
// draws with a black brush and a white pen, and leaves a black pen and a solid white brush.
TEST_F(PrintTest, PatternBoxesHatchInBlackWithoutAFrame) {
    setupWithMargins(0, 0, 0, 0);
    canvas.pen.color = Qt::red;
    canvas.brush = {Qt::yellow, BrushStyle::Clear};
    for (int style = 0; style <= 7; ++style)
        PatternBox(21, 11, 29, 19, style);
    PatternBox(21, 11, 29, 19, 8);
    PatternBox(21, 11, 29, 19, -1);
    ASSERT_EQ(canvas.calls.size(), 8);
    for (int style = 0; style <= 7; ++style) {
        const DrawCall& call = canvas.calls[style];
        EXPECT_EQ(call.kind, Kind::Rectangle);
        EXPECT_EQ(call.points, (QList<QPoint>{{105, 55}, {145, 95}}));
        EXPECT_EQ(int(call.brush.style), style);
        EXPECT_EQ(call.brush.color, QColor(Qt::black));
        EXPECT_EQ(call.pen.color, QColor(Qt::white));
    }
    EXPECT_EQ(loggedErrors().size(), 2);
    EXPECT_EQ(canvas.pen.color, QColor(Qt::black));
    EXPECT_EQ(canvas.brush.color, QColor(Qt::white));
    EXPECT_EQ(canvas.brush.style, BrushStyle::Solid);
}

// Lines go on while they fit in the frame: 200, 204 and 208 across, 280 to 296 down. Horizontal
// lines begin 1 mm right of the cursor, hence 1005. Afterwards the pen has its old colour, but its
// width of 3 has become 1.
TEST_F(PrintTest, GridRunsFromTheCursorToTheFrameInMillimetreSteps) {
    setupWithMargins(0, 0, 0, 0); // RightMm 209, BottomMm 296
    MoveX(200);
    MoveY(280);
    canvas.pen = {3, QColor(1, 2, 3)};
    DrawGrid(4, QColor(176, 255, 255));
    QList<QList<QPoint>> lines;
    for (const DrawCall& call : canvas.calls) {
        lines.append(call.points);
        EXPECT_EQ(call.pen.width, 1);
        EXPECT_EQ(call.pen.color, QColor(176, 255, 255));
    }
    const QList<QList<QPoint>> expected = {
        {{1000, 1400}, {1000, 1480}}, {{1020, 1400}, {1020, 1480}}, {{1040, 1400}, {1040, 1480}},
        {{1005, 1400}, {1045, 1400}}, {{1005, 1420}, {1045, 1420}}, {{1005, 1440}, {1045, 1440}},
        {{1005, 1460}, {1045, 1460}}, {{1005, 1480}, {1045, 1480}}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(canvas.pen.color, QColor(1, 2, 3));
    EXPECT_EQ(canvas.pen.width, 1);

    canvas.calls.clear();
    DrawGrid(0, Qt::red); // would never end
    DrawGrid(-4, Qt::red);
    MoveX(-100000); // a million lines is no page
    DrawGrid(1, Qt::red);
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_EQ(loggedErrors().size(), 3);
    EXPECT_EQ(canvas.pen.color, QColor(1, 2, 3));
}

TEST_F(PrintTest, FrameIsDrawnAtTheEdgesWithATwoThirdsMillimetrePen) {
    setupWithMargins(10, 10, 10, 10);
    PageFrame();
    ASSERT_EQ(canvas.calls.size(), 1);
    EXPECT_EQ(canvas.calls[0].kind, Kind::Rectangle);
    EXPECT_EQ(canvas.calls[0].points, (QList<QPoint>{{50, 50}, {999, 1434}}));
    EXPECT_EQ(canvas.calls[0].pen.width, 2);
}

// Writes the settings that the header and footer read. Values contain Norwegian letters in UTF-8
// and must be decoded as such; the keys are plain ASCII.
void writeCompany() {
    const std::pair<const char*, const char*> keys[] = {
        {"Firma_Navn", "Bjørg Ærø AS"},        {"Firma_PostNr", "6002"},
        {"Firma_PostSted", "Ålesund"},         {"Firma_Epost", "post@example.no"},
        {"Firma_Telefon", "70 00 00 00"},      {"Firma_Telefax", "70 00 00 01"},
        {"Firma_Mobil", "900 00 000"},         {"Firma_OrgNr", "999 999 999"},
        {"Skriver_HeaderFont", "Courier New"}, {"Skriver_Font", "Times New Roman"}};
    for (const auto& [key, value] : keys)
        settings::IniWriteString(QLatin1String(key), QString::fromUtf8(value));
}

TEST_F(PrintTest, HeaderShowsTheCompanyBesideTheTitle) {
    writeCompany();
    setupWithMargins(0, 0, 0, 0);
    PageHeader(QStringLiteral("Tittel"));

    const QList<DrawCall> boxes = canvas.of(Kind::RoundRect);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].points, (QList<QPoint>{{5 * 105, 5}, {1049 - 5, 95}}));
    EXPECT_EQ(boxes[0].corner, QSize(25, 25));
    EXPECT_EQ(boxes[0].brush.color, QColor(0, 128, 0));

    const DrawCall* title = canvas.text(QStringLiteral("Tittel"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->points[0], QPoint(5 * 108, 10));
    EXPECT_EQ(title->font.color, QColor(Qt::white));
    EXPECT_EQ(title->brush.color, QColor(0, 128, 0));

    const DrawCall* name = canvas.text(QStringLiteral("Bjørg Ærø AS"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font.name, QStringLiteral("Courier New"));
    EXPECT_EQ(name->font.size, 26);
    EXPECT_EQ(name->font.color, QColor(Qt::black));
    EXPECT_EQ(name->brush.color, QColor(Qt::white));
    const DrawCall* town = canvas.text(QStringLiteral("6002 Ålesund"));
    ASSERT_TRUE(town);
    EXPECT_EQ(town->points[0], QPoint(20, 70));
    EXPECT_EQ(town->font.name, QStringLiteral("Arial"));

    // Labels and values line up in two columns, one line each; Arial 6 is 8 here, 16 units
    // high, 4 mm a line. The widest label, "mobiltlf.:", is 80 units or 16 mm.
    const QStringList labels = {QStringLiteral("e-post:"), QStringLiteral("telefon:"),
                                QStringLiteral("telefax:"), QStringLiteral("mobiltlf.:"),
                                QStringLiteral("org.nr.:")};
    const QStringList values = {QStringLiteral("post@example.no"), QStringLiteral("70 00 00 00"),
                                QStringLiteral("70 00 00 01"), QStringLiteral("900 00 000"),
                                QStringLiteral("999 999 999")};
    for (int i = 0; i < 5; ++i) {
        const DrawCall* label = canvas.text(labels[i]);
        const DrawCall* value = canvas.text(values[i]);
        ASSERT_TRUE(label && value) << i;
        EXPECT_EQ(label->points[0], QPoint(5 * 61, 5 * (3 + 4 * i)));
        // Values start 1 mm after the widest label, so the labels have to be drawn and measured
        // first.
        EXPECT_EQ(value->points[0], QPoint(5 * (16 + 62 + 1), 5 * (3 + 4 * i)));
        EXPECT_EQ(value->font.size, 8);
    }
    EXPECT_TRUE(AutoLineFeed());
    EXPECT_EQ(MaxTextWidthMm(), 120 / 5); // "post@example.no"
    EXPECT_EQ(CursorX(), 0);
    EXPECT_EQ(CursorY(), 0);
    EXPECT_EQ(canvas.pen.width, 1);

    // The band's line under the header, across the frame 20 mm down.
    bool band = false;
    for (const DrawCall& call : canvas.of(Kind::Polyline))
        band = band || (call.points == QList<QPoint>{{0, 100}, {1049, 100}} && call.pen.width == 2);
    EXPECT_TRUE(band);
}

// A missing key becomes an empty text that still takes its line; if it were skipped, the next
// value would move up beside the wrong label. The single space joins an empty post code and an
// empty town.
TEST_F(PrintTest, HeaderWithoutCompanyKeysKeepsItsLines) {
    setupWithMargins(0, 0, 0, 0);
    PageHeader(QStringLiteral("Test utskrift"));
    const QStringList texts = canvas.texts();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Test utskrift"), QString(), QStringLiteral(" "),
                                  QStringLiteral("e-post:"), QStringLiteral("telefon:"),
                                  QStringLiteral("telefax:"), QStringLiteral("mobiltlf.:"),
                                  QStringLiteral("org.nr.:"), QString(), QString(), QString(),
                                  QString(), QString()}));
    EXPECT_EQ(canvas.calls[canvas.calls.size() - 5].points[0].y(), 5 * 3);
    EXPECT_EQ(canvas.calls.last().points[0].y(), 5 * 19);
    EXPECT_EQ(canvas.text(QString())->font.name, QStringLiteral("Arial"));
}

// Two fonts are at work. The number before the text uses the width in the font set before the
// call: 5 * 94 - 247 / 2 = 470 - 123 = 347. The footer itself is drawn in another font, and the
// caller's cursor, line height and widest text are kept.
TEST_F(PrintTest, FooterIsMeasuredInTheFontOfTheCall) {
    writeCompany();
    setupWithMargins(10, 10, 10, 10);
    MoveX(33);
    MoveY(44);
    SetFont(QStringLiteral("Arial"), 10); // 13 units a character
    SetMaxTextWidthMm(7);
    const int lineHeight = LineHeightMm();
    PageFooter(QStringLiteral("tegningskilde: TEST"));
    ASSERT_EQ(canvas.calls.size(), 1);
    const DrawCall& footer = canvas.calls[0];
    // dev(HalfWidthMm) less half of 19 characters at 13 units.
    EXPECT_EQ(footer.text,
              QString::number(5 * 94 - 19 * 13 / 2) + QStringLiteral("-tegningskilde: TEST"));
    EXPECT_EQ(footer.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(footer.font.size, 10);
    EXPECT_EQ(footer.points[0], QPoint(50 + 25, 1434 - (20 + 10)));
    EXPECT_EQ(CursorX(), 43);
    EXPECT_EQ(CursorY(), 54);
    EXPECT_EQ(LineHeightMm(), lineHeight);
    EXPECT_EQ(MaxTextWidthMm(), 7);
}

// A result that does not fit an int comes back empty: 429496729 * 5 = 2147483645 fits, one
// millimetre more does not. One such coordinate is enough to stop the whole shape, with one
// message for each call.
TEST_F(PrintTest, CoordinatesBeyondThirtyTwoBitsAreReportedAndNotDrawn) {
    setupWithMargins(0, 0, 0, 0);
    EXPECT_EQ(dev(INT_MAX / 5), INT_MAX / 5 * 5);
    EXPECT_EQ(dev(INT_MAX / 5 + 1), std::nullopt);
    EXPECT_EQ(dev(INT_MIN / 5), INT_MIN / 5 * 5);
    EXPECT_EQ(dev(INT_MIN / 5 - 1), std::nullopt);
    EXPECT_EQ(dev(-3), -15);

    const int far = INT_MAX / 5 + 1;
    TextAt(far, 0, QStringLiteral("x"));
    TextRight(-far, QStringLiteral("x"));
    RotatedTextAt(100, 0, far, QStringLiteral("x"));
    DrawLine(0, 0, far, 0);
    DrawEllipse(0, 0, 0, far);
    DrawArc(0, 0, 10, 10, far, 0, 0, 0);
    DrawArrow(far, 0, 2, 3);
    DrawArrow(0, 0, far, 5);
    PatternBox(0, 0, far, 0, 7);
    SetFontSize(INT_MAX);
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_EQ(loggedErrors().size(), 10) << loggedErrors().join(u'\n').toStdString();
    // The refused text must not leave its 10 degrees in the font.
    EXPECT_EQ(canvas.font.angle, 0);
}

// Having no canvas is allowed and is not logged. The second pair of parentheses runs the routine
// that PageDrawProc returns.
TEST_F(PrintTest, WithoutACanvasNothingIsDrawnAndNothingBreaks) {
    SetCurrentCanvas(nullptr);
    SetupPage();
    PageDrawProc()();
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_TRUE(loggedErrors().isEmpty());
}

// The earlier canvas returns when the block ends, however it is left, so the layer does not keep a
// pointer to a canvas that is gone.
TEST_F(PrintTest, CanvasScopePutsThePreviousCanvasBack) {
    RecordingCanvas other;
    {
        CanvasScope scope(&other);
        EXPECT_EQ(CurrentCanvas(), &other);
    }
    EXPECT_EQ(CurrentCanvas(), &canvas);
}

TEST_F(PrintTest, StartStateAndVersion) {
    EXPECT_FALSE(Printing());
    EXPECT_FALSE(Landscape());
    EXPECT_EQ(CursorX(), 0);
    EXPECT_EQ(LineHeightMm(), 0);
    EXPECT_EQ(MaxTextWidthMm(), 0);
    EXPECT_FALSE(AutoLineFeed());
    EXPECT_TRUE(PageDrawProc());
    EXPECT_EQ(ReportVersionText(), QStringLiteral("RGV: 1.13"));
    EXPECT_EQ(ReportVersionDate(), QStringLiteral("11.10.2011"));
}

} // namespace
