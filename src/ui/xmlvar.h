#pragma once

#include "merge/mergeengine.h"
#include "merge/tokenrule.h"

#include <QWidget>

class QTableWidget;

namespace ui {

// The variable viewer: object and tag of every variable read, with its value.
class TXMLVariabelForm : public QWidget, public merge::VariableView {
    Q_OBJECT
public:
    static constexpr int kRows = merge::kMaxVariables; // a row for every slot

    explicit TXMLVariabelForm(QWidget* parent = nullptr);

    QTableWidget* VarGrid = nullptr;

    // VariableView: the three updates of every read.
    void clearVariables() override;
    void setObjectCaption(const QString& objectName) override;
    void setVariableRow(int row, const QString& name, const QString& value) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
};

} // namespace ui
