/*
 * Draws a fixed page of lines, curves, patterns and texts whose expected look is known, so that
 * faults in position, fonts or rotation show on paper. The shapes and texts depend on the
 * position, pen and font set before them, so moving a call can change what follows it.
 */
#include "testpage.h"

#include "printing/page.h"

namespace printing {

void TestPage() {
    PageHeader(QStringLiteral("Test utskrift"));
    SetPenWidth(1);

    // A cylinder lying on its side, with a small arrow in it.
    MoveX(10);
    MoveY(40);
    DrawLine(20, 0, 140, 0);
    DrawLine(20, 100, 140, 0);
    // The arc's box is 40 wide, and it runs between the top and bottom of its middle, x = 20. The
    // lines start there too; taken as lengths, their 140 ends them at 160, the middle of the
    // ellipse from 140 to 180.
    DrawArc(0, 0, 40, 100, 20, 0, 20, 100);
    DrawEllipse(140, 0, 180, 100);
    DrawEllipse(143, 5, 177, 95);
    SetFont(QStringLiteral("Arial"), 10);
    DrawArrow(113, 10, 2, 3);

    MoveX(10);
    MoveY(170);
    DrawLine(100, 0, 0, 30);
    SetFont(QStringLiteral("Arial Black"), 12);
    TextAt(10, 0, QStringLiteral("TESTING"));
    PatternBox(21, 11, 29, 19, 7);
    PatternBox(21, 26, 29, 34, 7);

    // Four texts that must end on one vertical line.
    TextRight(100, QStringLiteral("Test 123"));
    LineFeed(1.0);
    TextRight(100, QStringLiteral("Ny linje under"));
    LineFeed(1.0);
    TextRight(100, QStringLiteral("Skal være på"));
    LineFeed(1.0);
    TextRight(100, QStringLiteral("Samme vertikale linje"));
    LineFeed(1.0);

    SetFont(QStringLiteral("Arial"), 10);
    TextAt(38, 24, QStringLiteral("Testing 1234"));
    PageFooter(QStringLiteral("tegningskilde: TEST"));

    SetFont(QStringLiteral("Courier New"), 10);
    MoveX(0);
    MoveY(0);
    QString ruler;
    for (int i = 0; i < 9; ++i)
        ruler += QStringLiteral("1234567890");
    // Nine rounds of ten digits and two more make a ruler of 92 characters.
    TextAt(1, 21, ruler + QStringLiteral("12"));

    SetFont(QStringLiteral("Arial"), 22);
    TextAt(1, 31, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 ÆØÅ"));
    SetFont(QStringLiteral("Times New Roman"), 16);
    TextAt(1, 41,
           QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 xxx ÆØÅ Dette er en "
                          "test 123 ÆØÅ"));

    // A star of texts turned around one point.
    SetFont(QStringLiteral("Arial"), 12);
    // The angle goes in as tenths of a degree: i = 9 passes 900 and prints 90. The last text, at
    // 360, closes the circle.
    for (int i = 1; i <= 36; ++i)
        RotatedTextAt(i * 100, 100, 250,
                      QStringLiteral("Rotert tekst, ") + QString::number(i * 10) +
                          QStringLiteral(" grader"));
}

} // namespace printing
