#include "printform.h"

#include "printing/paintercanvas.h"

#include <QAbstractPrintDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace ui {
namespace {

const QSize kClientSize(554, 392);
// The preview's fonts are sized for the 96 dots per inch of the screens the layer was made
// for; hatching 8 device units apart (1.6 mm), as a platform brush shows it there.
constexpr double kPreviewFontDpi = 96;
constexpr double kPreviewHatchCell = 8;
// Zoom steps, screen pixels per device unit: 1 shows the page 5 pixels to the millimetre.
constexpr std::array<double, 11> kZoomSteps = {0.25, 0.33, 0.5, 0.67, 0.75, 1.0,
                                               1.25, 1.5,  2.0, 3.0,  4.0};
// Steps closer than this to the zoom count as the zoom itself.
constexpr double kSameZoom = 1.01;

std::unique_ptr<TPrintForm>& printFormInstance() {
    static std::unique_ptr<TPrintForm> form;
    return form;
}

} // namespace

TPrintForm::TPrintForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    resize(kClientSize);
    createControls();
    createMenu();
    FormCreate();
}

TPrintForm::~TPrintForm() {
    FormDestroy();
}

void TPrintForm::createControls() {
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Window);
    auto* sheet = new QWidget;
    sheet->setPalette(white);
    sheet->setAutoFillBackground(true);
    PaintBox = new QWidget(sheet);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setCursor(Qt::CrossCursor);
    PaintBox->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintBox->installEventFilter(this);
    ScrollBox->setWidget(sheet);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);
}

void TPrintForm::createMenu() {
    PopupMenu1 = new QMenu(this);
    Oppdater1 =
        PopupMenu1->addAction(QStringLiteral("Oppdater"), this, &TPrintForm::Oppdater1Click);
    Utskrift1 =
        PopupMenu1->addAction(QStringLiteral("Utskrift"), this, &TPrintForm::Utskrift1Click);
    PopupMenu1->addSeparator();
    Zoom1 = PopupMenu1->addMenu(QStringLiteral("Zoom"));
    Zoomin1 = Zoom1->addAction(QStringLiteral("Zoom in"), this, &TPrintForm::Zoomin1Click);
    Zoomut1 = Zoom1->addAction(QStringLiteral("Zoom ut"), this, &TPrintForm::Zoomut1Click);
    Helsiden1 = Zoom1->addAction(QStringLiteral("Hele siden"), this, &TPrintForm::Helsiden1Click);
    Sidebredde1 =
        Zoom1->addAction(QStringLiteral("Sidebredde"), this, &TPrintForm::Sidebredde1Click);
    Roter1 = PopupMenu1->addAction(QStringLiteral("Roter"), this, &TPrintForm::Roter1Click);
    PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PaintBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(PaintBox->mapToGlobal(at)); });
}

void TPrintForm::FormCreate() {
    PrinterSetupDialog1 = [this](QPrinter& printer) {
        return RunPrinterSetupDialog(this, printer);
    };
    printing::SetPreviewArea(this);
    printing::SetPrinterSetupDialog(PrinterSetupDialog1);
}

void TPrintForm::FormDestroy() {
    if (printing::CurrentPreviewArea() == this) {
        printing::SetPreviewArea(nullptr);
        printing::SetPrinterSetupDialog(nullptr);
    }
}

// The page width suits the small window best at first; later showings keep what the user chose.
void TPrintForm::FormShow() {
    if (!shown_) {
        shown_ = true;
        setZoom(fittedZoom(Fit::PageWidth), Fit::PageWidth);
        return;
    }
    relayout();
}

void TPrintForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TPrintForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fit_ != Fit::None)
        setZoom(fittedZoom(fit_), fit_);
    else
        relayout();
}

bool TPrintForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != PaintBox)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(PaintBox);
        PaintBoxPaint(painter, static_cast<QPaintEvent*>(event)->rect());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        PaintBoxMouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        return true;
    }
    return false;
}

void TPrintForm::PaintBoxPaint(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, Qt::white);
    if (printing::Printing())
        return; // the layer is drawing for the printer
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.save();
    painter.scale(zoom_, zoom_);
    printing::PainterCanvas canvas(painter, kPreviewFontDpi, kPreviewHatchCell);
    {
        printing::CanvasScope scope(&canvas);
        painting_ = true;
        printing::SetupPage();
        painting_ = false;
        if (const printing::DrawProc draw = printing::PageDrawProc())
            draw();
    }
    painter.restore();
    // The page's edge, so that white paper shows on the white window.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(PaintBox->rect().adjusted(0, 0, -1, -1));
}

void TPrintForm::PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                   QPoint at) {
    if (button != Qt::LeftButton)
        return;
    const double zoom = modifiers & Qt::ShiftModifier ? nextZoomOut(zoom_) : nextZoomIn(zoom_);
    zoomAround(zoom, PaintBox->mapTo(ScrollBox->viewport(), at));
}

void TPrintForm::Oppdater1Click() {
    relayout();
    PaintBox->update();
}

void TPrintForm::Utskrift1Click() {
    printing::PrintDocument();
    Oppdater1Click(); // the job may have turned the page
}

void TPrintForm::Zoomin1Click() {
    zoomAround(nextZoomIn(zoom_), ScrollBox->viewport()->rect().center());
}

void TPrintForm::Zoomut1Click() {
    zoomAround(nextZoomOut(zoom_), ScrollBox->viewport()->rect().center());
}

void TPrintForm::Helsiden1Click() {
    setZoom(fittedZoom(Fit::WholePage), Fit::WholePage);
}

void TPrintForm::Sidebredde1Click() {
    setZoom(fittedZoom(Fit::PageWidth), Fit::PageWidth);
}

// Turning the page keeps a chosen fit, so "Hele siden" still shows all of the turned page.
void TPrintForm::Roter1Click() {
    printing::SetLandscape(!printing::Landscape());
    if (fit_ != Fit::None)
        setZoom(fittedZoom(fit_), fit_);
    else
        relayout();
    PaintBox->update();
}

double TPrintForm::nextZoomIn(double zoom) {
    for (double step : kZoomSteps) {
        if (step > zoom * kSameZoom)
            return step;
    }
    return std::max(zoom, kMaxZoom);
}

double TPrintForm::nextZoomOut(double zoom) {
    for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step) {
        if (*step * kSameZoom < zoom)
            return *step;
    }
    return std::min(zoom, kZoomSteps.front());
}

QSize TPrintForm::pageUnits() {
    return printing::Landscape() ? QSize(5 * 297, 5 * 210) : QSize(5 * 210, 5 * 297);
}

// The width the page can have at the zoom, less a vertical scroll bar when the page is taller
// than the window.
int TPrintForm::roomWidth() const {
    const QSize viewport = ScrollBox->maximumViewportSize();
    const bool scrolls = pageUnits().height() * zoom_ + 2 * kGap > viewport.height();
    return viewport.width() - (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
}

double TPrintForm::fittedZoom(Fit fit) const {
    const QSize page = pageUnits();
    const QSize room = ScrollBox->maximumViewportSize() - QSize(2 * kGap, 2 * kGap);
    double zoom = double(room.width()) / page.width();
    if (fit == Fit::WholePage)
        zoom = std::min(zoom, double(room.height()) / page.height());
    else if (page.height() * zoom > room.height()) // a vertical scroll bar takes its share
        zoom =
            double(room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / page.width();
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void TPrintForm::setZoom(double zoom, Fit fit) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    fit_ = fit;
    Zoomin1->setEnabled(zoom_ < kMaxZoom);
    Zoomut1->setEnabled(zoom_ > kZoomSteps.front());
    relayout();
    PaintBox->update();
}

// Keeps the page point under `viewportPoint` where it is while the zoom changes.
void TPrintForm::zoomAround(double zoom, QPoint viewportPoint) {
    const QPointF onPage = QPointF(PaintBox->mapFrom(ScrollBox->viewport(), viewportPoint)) / zoom_;
    setZoom(zoom, Fit::None);
    const QPoint onSheet = PaintBox->pos() + (onPage * zoom_).toPoint();
    ScrollBox->horizontalScrollBar()->setValue(onSheet.x() - viewportPoint.x());
    ScrollBox->verticalScrollBar()->setValue(onSheet.y() - viewportPoint.y());
}

int TPrintForm::clientWidth() const {
    return int((roomWidth() - 2 * kGap) / zoom_);
}

void TPrintForm::placePage(QSize size, int left) {
    const bool moved = size != pageSize_ || left != pageLeft_;
    pageSize_ = size;
    pageLeft_ = left;
    // Inside a paint the widgets must not move; a change there is laid out right after it.
    if (moved && painting_)
        QMetaObject::invokeMethod(this, &TPrintForm::Oppdater1Click, Qt::QueuedConnection);
}

void TPrintForm::relayout() {
    if (printing::Printing())
        return;
    // The page's size and place come from SetupPage, without a canvas: nothing is drawn.
    {
        printing::CanvasScope none(nullptr);
        printing::SetupPage();
    }
    const QSize onScreen = (QSizeF(pageSize_) * zoom_).toSize();
    const int left = kGap + int(pageLeft_ * zoom_);
    PaintBox->setGeometry(left, kGap, onScreen.width(), onScreen.height());
    ScrollBox->widget()->resize(std::max(roomWidth(), left + onScreen.width() + kGap),
                                onScreen.height() + 2 * kGap);
}

TPrintForm* PrintForm() {
    return printFormInstance().get();
}

void CreatePrintForm() {
    if (!printFormInstance())
        printFormInstance() = std::make_unique<TPrintForm>();
}

void DestroyPrintForm() {
    printFormInstance().reset();
}

bool RunPrinterSetupDialog(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    // One page, one copy: the choice of printer, paper and orientation is what matters here.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui

namespace printing {

void ShowPrintPreview() {
    ResetMarginReports();
    ui::CreatePrintForm();
    SetCurrentCanvas(nullptr); // the paint area makes its own canvas current while it paints
    SetPrinting(false);
    ui::PrintForm()->show();
    ui::PrintForm()->raise();
}

} // namespace printing
