#include "xmlvar.h"

#include "settings/placement.h"
#include "ui/widgetwindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTableWidget>

namespace ui {

namespace {

const QSize kClientSize(284, 453);
const QString kPlacementName = QStringLiteral("XMLVariabelform");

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
    kt_reg::RestoreFormPlacement(window, kPlacementName, extra);
}

void TXMLVariabelForm::FormClose() {
    kt_reg::SaveFormPlacement(WidgetWindow(this), kPlacementName, QString());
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
}

void TXMLVariabelForm::setVariableRow(int row, const QString& name, const QString& value) {
    if (row < 0 || row >= kRows)
        return;
    VarGrid->item(row, 0)->setText(name);
    VarGrid->item(row, 1)->setText(value);
}

} // namespace ui
