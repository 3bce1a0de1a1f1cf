/*
 * Drives the print preview window through its own click handlers and checks both the window and
 * the printing layer under it. The fixture installs a page-drawing routine that notes the layer's
 * state and then draws the test page, so a test paints or prints first and afterwards reads what
 * the routine saw. The printing flag, the current canvas, the orientation and the page size belong
 * to the layer, not to the form, so tests set them up before they act on the window. Tests that
 * refit, turn or resize the page let pending events run before they measure it.
 */
#include "support/printfixture.h"

#include "printing/page.h"
#include "printing/printer.h"
#include "printing/testpage.h"
#include "settings/settingsfile.h"
#include "ui/printform.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace printing;
using ui::TPrintForm;

namespace {

// The preview form, shown (offscreen) at its designed size, with a page-drawing routine that
// notes what the layer looked like when it was called.
class PreviewTest : public PrintTest {
protected:
    PreviewTest() {
        SetCurrentCanvas(nullptr);
        // Set before the form is made, so that even its first paint is counted. TestPage() comes
        // last and gives a print job text of its own to be recognised by.
        SetPageDrawProc([this] {
            ++draws;
            printingWhileDrawn = Printing();
            printedOnce = printedOnce || Printing();
            dotsPerMmWhileDrawn = DotsPerMm();
            canvasWhileDrawn = CurrentCanvas();
            TestPage();
        });
        form = std::make_unique<TPrintForm>();
    }
    // Drops the form while the counters its drawing routine writes to still exist. Left to itself
    // the form would go last, since members are destroyed in the reverse of their declaration.
    ~PreviewTest() override { form.reset(); }

    void showAndSettle() {
        form->show();
        settle();
    }
    static void settle() {
        // More than one round, because handling a resize or a refit can post further events, such
        // as those for layout and scroll bars.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Rendering into a pixmap runs the paint code at once, so the counters can be read on the next
    // line. The picture itself is thrown away.
    void paint() { form->PaintBox->grab(); }
    QSize viewport() const { return form->ScrollBox->viewport()->size(); }
    // Measured in the parent sheet's coordinates, so scrolling does not change it and left() is
    // the blank space beside the page.
    QRect pageOnSheet() const { return form->PaintBox->geometry(); }

    std::unique_ptr<TPrintForm> form;
    int draws = 0;
    // Starts as true so that the check for false passes only if the routine has really been
    // called.
    bool printingWhileDrawn = true;
    // Stays true once a job has drawn the page; printingWhileDrawn is overwritten by the next
    // repaint of the preview.
    bool printedOnce = false;
    double dotsPerMmWhileDrawn = 0;
    Canvas* canvasWhileDrawn = nullptr;
};

QStringList menuTexts(const QMenu* menu) {
    QStringList out;
    // Separators become "-", so one list comparison covers the texts, their order and the
    // grouping.
    for (const QAction* action : menu->actions())
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

TEST_F(PreviewTest, LooksAsDesigned) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Forhåndsvisning"));
    EXPECT_EQ(form->size(), QSize(554, 392));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->PaintBox->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(menuTexts(form->PopupMenu1),
              (QStringList{QStringLiteral("Oppdater"), QStringLiteral("Utskrift"),
                           QStringLiteral("-"), QStringLiteral("Zoom"), QStringLiteral("Roter")}));
    EXPECT_EQ(menuTexts(form->Zoom1),
              (QStringList{QStringLiteral("Zoom in"), QStringLiteral("Zoom ut"),
                           QStringLiteral("Hele siden"), QStringLiteral("Sidebredde")}));
    EXPECT_EQ(form->PaintBox->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(PreviewTest, PaintsThePageWithTheLayerOnThePreview) {
    showAndSettle();
    SetPrinting(false);
    // Showing the form may have painted already; only the paint below is to be counted.
    draws = 0;
    paint();
    EXPECT_EQ(draws, 1);
    EXPECT_FALSE(printingWhileDrawn);
    EXPECT_EQ(dotsPerMmWhileDrawn, 5.0);
    EXPECT_NE(canvasWhileDrawn, nullptr);
    EXPECT_EQ(CurrentCanvas(), nullptr); // only while it paints
    // The page is measured in dots at the preview's resolution: 210 mm by 297 mm at 5 dots per mm
    // gives 1050 by 1485.
    EXPECT_EQ(PageSize(), QSize(1050, 1485));

    // While a job prints, the layer is not the preview's.
    SetPrinting(true);
    paint();
    // Still one: the second paint did not call the routine, which would otherwise have drawn into
    // the job.
    EXPECT_EQ(draws, 1);
    SetPrinting(false);
}

TEST_F(PreviewTest, OpensAtPageWidthAndFitsTheWholePage) {
    showAndSettle();
    EXPECT_EQ(form->fit(), TPrintForm::Fit::PageWidth);
    const int room = viewport().width() - 2 * TPrintForm::kGap;
    EXPECT_LE(pageOnSheet().width(), room);
    // Rounding may cost the page a pixel or two, but it must never be wider than the room between
    // the gaps.
    EXPECT_GE(pageOnSheet().width(), room - 2);
    EXPECT_GT(pageOnSheet().height(), viewport().height()); // taller: it scrolls

    form->Helsiden1Click();
    settle();
    EXPECT_EQ(form->fit(), TPrintForm::Fit::WholePage);
    EXPECT_LE(pageOnSheet().bottom() + TPrintForm::kGap, viewport().height());
    EXPECT_GE(pageOnSheet().height(), viewport().height() - 2 * TPrintForm::kGap - 2);
    // Narrower than the window: in the middle.
    const int leftGap = pageOnSheet().left();
    // right() is the last column inside the page, hence the extra 1: a page from 10 with width 100
    // ends at 109, which leaves 120 - 109 - 1 = 10 in a window 120 wide.
    const int rightGap = viewport().width() - pageOnSheet().right() - 1;
    EXPECT_NEAR(leftGap, rightGap, 2);
    EXPECT_FALSE(form->ScrollBox->verticalScrollBar()->isVisible());

    // A fit follows the window.
    form->resize(900, 700);
    settle();
    EXPECT_LE(pageOnSheet().bottom() + TPrintForm::kGap, viewport().height());
    EXPECT_GE(pageOnSheet().height(), viewport().height() - 2 * TPrintForm::kGap - 2);
}

TEST_F(PreviewTest, ZoomStepsUpAndDownFromWhereverItIs) {
    const struct {
        double from;
        double in;
        double out;
    } cases[] = {{1.0, 1.25, 0.75},   {0.499, 0.67, 0.33}, {0.5, 0.67, 0.33},
                 {0.503, 0.67, 0.33}, // within a hundredth of a step counts as on it
                 {0.51, 0.67, 0.5},   {0.25, 0.33, 0.25},  {0.12, 0.25, 0.12},
                 {4.0, 4.0, 3.0},     {3.5, 4.0, 3.0}};
    // A hundredth of the step 0.5 is 0.005. So 0.499 and 0.503 count as 0.5 and go out to 0.33,
    // while 0.51 lies above the step and goes out to 0.5. At the ends the zoom stays put: 4.0 goes
    // no further in, and 0.12, already below the lowest step, is not raised to it by zooming out.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TPrintForm::nextZoomIn(c.from), c.in) << c.from;
        EXPECT_DOUBLE_EQ(TPrintForm::nextZoomOut(c.from), c.out) << c.from;
    }

    showAndSettle();
    const double start = form->zoom();
    form->Zoomin1Click();
    EXPECT_EQ(form->fit(), TPrintForm::Fit::None);
    EXPECT_DOUBLE_EQ(form->zoom(), TPrintForm::nextZoomIn(start));
    // The width follows from the unscaled page, not from the width before, so rounding does not
    // add up over many steps: at 1.25 it is 1312.5, rounded to 1313.
    EXPECT_EQ(pageOnSheet().width(), qRound(1050 * form->zoom()));
    for (int i = 0; i < 20; ++i)
        form->Zoomin1Click();
    EXPECT_DOUBLE_EQ(form->zoom(), TPrintForm::kMaxZoom);
    EXPECT_FALSE(form->Zoomin1->isEnabled());
    for (int i = 0; i < 20; ++i)
        form->Zoomut1Click();
    EXPECT_DOUBLE_EQ(form->zoom(), 0.25);
    EXPECT_FALSE(form->Zoomut1->isEnabled());
    EXPECT_TRUE(form->Zoomin1->isEnabled());
}

// From page width, so that the larger page can scroll to keep the point where it was.
TEST_F(PreviewTest, ClickZoomsInOnThePointClicked) {
    showAndSettle();
    const QPoint clicked(pageOnSheet().width() * 3 / 5, 200);
    const QPoint inWindow = form->PaintBox->mapTo(form->ScrollBox->viewport(), clicked);
    // The clicked point in page dots, independent of zoom. At zoom 0.5 a click at (300, 200) is
    // page point (600, 400); at 0.67 that lies at (402, 268), so the view must scroll by 102 and
    // 68 to keep it under the mouse.
    const QPointF onPage = QPointF(clicked) / form->zoom();
    const double before = form->zoom();
    form->PaintBoxMouseDown(Qt::LeftButton, Qt::NoModifier, clicked);
    settle();
    EXPECT_GT(form->zoom(), before);
    const QPoint after =
        form->PaintBox->mapTo(form->ScrollBox->viewport(), (onPage * form->zoom()).toPoint());
    EXPECT_NEAR(after.x(), inWindow.x(), 2);
    EXPECT_NEAR(after.y(), inWindow.y(), 2);

    form->PaintBoxMouseDown(Qt::LeftButton, Qt::ShiftModifier, clicked);
    // Not simply the zoom before: page width usually falls between two steps. From 0.51 the way in
    // leads to 0.67 and the way out again to 0.5.
    EXPECT_DOUBLE_EQ(form->zoom(), TPrintForm::nextZoomOut(TPrintForm::nextZoomIn(before)));
    const double zoom = form->zoom();
    form->PaintBoxMouseDown(Qt::RightButton, Qt::NoModifier, clicked); // the menu's button
    EXPECT_DOUBLE_EQ(form->zoom(), zoom);
}

TEST_F(PreviewTest, RoterTurnsThePageAndKeepsTheFit) {
    showAndSettle();
    form->Helsiden1Click();
    form->Roter1Click();
    settle();
    EXPECT_TRUE(Landscape());
    EXPECT_EQ(PageSize(), QSize(1485, 1050));
    EXPECT_GT(pageOnSheet().width(), pageOnSheet().height());
    EXPECT_EQ(form->fit(), TPrintForm::Fit::WholePage);
    // Turned, the page has to keep its gap at the right edge too; the fit is worked out again from
    // the new sides.
    EXPECT_LE(pageOnSheet().right() + TPrintForm::kGap, viewport().width());
    paint();
    EXPECT_EQ(dotsPerMmWhileDrawn, 5.0);

    form->Roter1Click();
    settle();
    EXPECT_FALSE(Landscape());
    EXPECT_LT(pageOnSheet().width(), pageOnSheet().height());
}

TEST_F(PreviewTest, UtskriftPrintsThroughTheLayer) {
    FakePrinter* printer = installFakePrinter();
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    // Written before the job, which takes the orientation from here; the checks at the end expect
    // the preview to have turned with it.
    settings::IniWriteBool(QStringLiteral("RotatedView"), true);
    showAndSettle();
    form->Utskrift1Click();
    settle();
    EXPECT_TRUE(printer->journal.contains(QStringLiteral("end")));
    EXPECT_TRUE(printedOnce);
    EXPECT_EQ(printer->jobCanvas.texts().value(0), QStringLiteral("Test utskrift"));
    EXPECT_FALSE(Printing());
    // The printer's orientation is the preview's from now on.
    EXPECT_TRUE(Landscape());
    EXPECT_GT(pageOnSheet().width(), pageOnSheet().height());
}

TEST_F(PreviewTest, BringsTheSetUpDialogAndTakesItAway) {
    // The form's dialog is the layer's; a stub takes its place before anything could open it.
    PrinterSetupDialog installed = SetPrinterSetupDialog([](QPrinter&) { return false; });
    EXPECT_TRUE(bool(installed));
    // The setter returns the routine it replaces. The form's own goes back here, so that the empty
    // result at the end shows that the form's destructor removed it.
    SetPrinterSetupDialog(installed);
    EXPECT_EQ(CurrentPreviewArea() != nullptr, true);
    form.reset();
    EXPECT_EQ(CurrentPreviewArea(), nullptr);
    EXPECT_FALSE(bool(SetPrinterSetupDialog(nullptr)));
}

TEST_F(PreviewTest, ShowPrintPreviewShowsWithoutWaiting) {
    form.reset();
    // Set on purpose, to show that opening the preview clears a printing flag left standing.
    SetPrinting(true);
    ShowPrintPreview();
    ASSERT_NE(ui::PrintForm(), nullptr);
    EXPECT_TRUE(ui::PrintForm()->isVisible());
    EXPECT_FALSE(ui::PrintForm()->isModal());
    EXPECT_FALSE(Printing());
    EXPECT_EQ(CurrentCanvas(), nullptr);
    ShowPrintPreview(); // the same window again
    EXPECT_EQ(QApplication::topLevelWidgets().count(ui::PrintForm()), 1);
    ui::DestroyPrintForm();
    EXPECT_EQ(ui::PrintForm(), nullptr);
}

// A margin that does not fit 32 bits is reported once when the preview opens and once per print
// job, however often the page is repainted, scrolled and zoomed in between.
TEST_F(PreviewTest, ABadMarginIsReportedOncePerOpeningAndPerJob) {
    form.reset();
    settings::IniWriteString(QStringLiteral("Skriver_VenstreMarg"), QStringLiteral("999999999"));
    settings::IniWriteString(QStringLiteral("Skriver_BunnMarg"), QStringLiteral("-999999999"));
    // Counts afresh at each call, so the expected totals below are running sums: 2 after opening,
    // 4 after opening again, 6 after the job.
    const auto reports = [] { return loggedErrors().filter(QStringLiteral("margen")).size(); };
    ShowPrintPreview();
    TPrintForm* preview = ui::PrintForm();
    ASSERT_NE(preview, nullptr);
    settle();
    for (int i = 0; i < 3; ++i) {
        preview->PaintBox->grab();
        preview->Zoomin1Click();
        preview->ScrollBox->verticalScrollBar()->setValue(100 * i);
        preview->Oppdater1Click();
        preview->Roter1Click();
        settle();
    }
    EXPECT_EQ(reports(), 2) << "each of the two margins once";

    ShowPrintPreview(); // opened again: reported again
    preview->PaintBox->grab();
    settle();
    EXPECT_EQ(reports(), 4);

    installFakePrinter();
    settings::IniWriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
    preview->Utskrift1Click();
    preview->PaintBox->grab();
    settle();
    EXPECT_EQ(reports(), 6) << "the job reports its own, the repaints after it nothing";
    // Nothing but margin reports may have been logged, so the totals above hide no other error.
    EXPECT_EQ(loggedErrors().size(), reports()) << loggedErrors().join(u'\n').toStdString();
    ui::DestroyPrintForm();
}

} // namespace
