#pragma once

#include "printing/page.h"
#include "printing/printer.h"

#include <QWidget>

class QAction;
class QMenu;
class QPainter;
class QPrinter;
class QScrollArea;

namespace ui {

// The print preview: the current page drawn on a paint area that scrolls, zooms and turns.
// Its paint area is the layer's preview canvas, and its printer set-up dialog is the layer's
// from its creation on.
class TPrintForm : public QWidget, private printing::PreviewArea {
    Q_OBJECT
public:
    // Screen pixels per device unit of the page (the page has 5 to the millimetre).
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 4.0;
    // The gap between the page and the window's edges, in screen pixels.
    static constexpr int kGap = 8;

    enum class Fit { None, WholePage, PageWidth };

    explicit TPrintForm(QWidget* parent = nullptr);
    ~TPrintForm() override;

    double zoom() const { return zoom_; }
    Fit fit() const { return fit_; }

    QScrollArea* ScrollBox = nullptr;
    QWidget* PaintBox = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Oppdater1 = nullptr;
    QAction* Utskrift1 = nullptr;
    QMenu* Zoom1 = nullptr;
    QAction* Zoomin1 = nullptr;
    QAction* Zoomut1 = nullptr;
    QAction* Helsiden1 = nullptr;
    QAction* Sidebredde1 = nullptr;
    QAction* Roter1 = nullptr;
    printing::PrinterSetupDialog PrinterSetupDialog1;

public slots:
    void Oppdater1Click();
    void Utskrift1Click();
    void Zoomin1Click();
    void Zoomut1Click();
    void Helsiden1Click();
    void Sidebredde1Click();
    void Roter1Click();

public:
    // Left click zooms in on the point clicked, with Shift it zooms out.
    void PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    void PaintBoxPaint(QPainter& painter, const QRect& exposed);

    // The zoom steps of "Zoom in" and "Zoom ut".
    static double nextZoomIn(double zoom);
    static double nextZoomOut(double zoom);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenu();
    void FormCreate();
    void FormDestroy();
    void FormShow();

    // PreviewArea
    int clientWidth() const override;
    void placePage(QSize size, int left) override;

    void setZoom(double zoom, Fit fit);
    void zoomAround(double zoom, QPoint viewportPoint);
    static QSize pageUnits();
    int roomWidth() const;
    double fittedZoom(Fit fit) const;
    // Sets the page up for the preview and moves the paint area to where SetupPage put it.
    void relayout();

    double zoom_ = 1.0;
    Fit fit_ = Fit::PageWidth;
    bool shown_ = false;
    bool painting_ = false;
    QSize pageSize_;
    int pageLeft_ = 0;
};

// The preview window of the run: created with the windows, before anything prints.
TPrintForm* PrintForm();
void CreatePrintForm();
void DestroyPrintForm();

// The printer set-up dialog as the printing layer asks for it.
bool RunPrinterSetupDialog(QWidget* parent, QPrinter& printer);

} // namespace ui

namespace printing {

// The preview's paint area becomes the canvas, nothing is printing, and the preview shows
// without waiting for it to close.
void ShowPrintPreview();

} // namespace printing
