#include "xmlvar.h"

#include "platform/x11window.h"
#include "settings/placement.h"
#include "ui/widgetwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QWindow>

namespace ui {

namespace {

const QSize kClientSize(284, 453);
constexpr QLatin1String kPlacementName = settings::window::VariableViewer;

// Qt puts the program's name on a title bar whose title is empty: X11 is told the empty name
// itself, after Qt, so that the title bar is as empty as the caption.
void showEmptyCaption(QWidget* form) {
    const QWindow* window = form->windowHandle();
    if (!window || !form->windowTitle().isEmpty())
        return;
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        platform::ClearX11WindowName(x11->connection(), std::uint32_t(window->winId()));
}

} // namespace

TXMLVariabelForm::TXMLVariabelForm(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle(QStringLiteral("XMLVariabelForm"));
    setFixedSize(kClientSize);

    VarGrid = new QTableWidget(kRows, 2, this);
    VarGrid->setGeometry(QRect(QPoint(0, 0), kClientSize));
    VarGrid->horizontalHeader()->hide();
    VarGrid->verticalHeader()->hide();
    VarGrid->horizontalHeader()->setDefaultSectionSize(130);
    VarGrid->verticalHeader()->setDefaultSectionSize(20);
    VarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < 2; ++column)
            VarGrid->setItem(row, column, new QTableWidgetItem);
    }
    FormCreate();
}

void TXMLVariabelForm::FormCreate() {
    WidgetWindow window(this);
    QString extra;
    settings::RestoreFormPlacement(window, kPlacementName, extra);
}

void TXMLVariabelForm::FormClose() {
    settings::SaveFormPlacement(WidgetWindow(this), kPlacementName, QString());
}

// The window exists now and is not on the screen yet: its title is given before anyone sees it.
void TXMLVariabelForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showEmptyCaption(this);
}

void TXMLVariabelForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept(); // hidden, not destroyed: the next "Vis data" shows it again
}

void TXMLVariabelForm::clearVariables() {
    for (int row = 0; row < kRows; ++row) {
        VarGrid->item(row, 0)->setText(QString());
        VarGrid->item(row, 1)->setText(QString());
    }
}

void TXMLVariabelForm::setObjectCaption(const QString& objectName) {
    setWindowTitle(objectName);
    showEmptyCaption(this);
}

void TXMLVariabelForm::setVariableRow(int row, const QString& name, const QString& value) {
    if (row < 0 || row >= kRows)
        return;
    VarGrid->item(row, 0)->setText(name);
    VarGrid->item(row, 1)->setText(value);
}

} // namespace ui
