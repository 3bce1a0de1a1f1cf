/*
 * Builds the fixed-size main window, with three editable boxes for the template, data and result
 * names, and runs merges through the engine it owns. The constructor fills the boxes from the
 * command line; after that a merge starts either from the button or, in batch mode, from the show
 * event, which then queues the program's end. Both ways call the same engine method, and the
 * accessors give the boxes' text as it stands at the call.
 */
#include "flettunit.h"

#include "merge/switches.h"
#include "platform/platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Positions are absolute within this area: a "..." button at 448, 25 wide, ends at 473 and leaves
// 24, the same margin as at the left.
const QSize kClientSize(497, 270);

QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    // No layout manages the client's children, so the label must size itself to its text.
    l->adjustSize();
    return l;
}

QComboBox* fileBox(QWidget* parent, int x, int y) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Without this, Enter would add the typed text to the box's list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(x, y, 353, 21);
    return box;
}

QPushButton* button(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(x, y, w, h);
    return b;
}

} // namespace

TFletteForm::TFletteForm(QWidget* parent) : QMainWindow(parent), engine_(*this) {
    setWindowTitle(QStringLiteral("FletteForm"));
    auto* client = new QWidget(this);
    client->setFixedSize(kClientSize);
    setCentralWidget(client);

    Label1 = label(client, QStringLiteral("Flettemal"), 24, 27);
    eFlettemal = fileBox(client, 88, 24);
    FlettMalKnapp = button(client, QStringLiteral("..."), 448, 24, 25, 21);
    Caption2 = label(client, QStringLiteral("Flettedata"), 24, 92);
    eFletteData = fileBox(client, 88, 89);
    FletteDataKnapp = button(client, QStringLiteral("..."), 448, 89, 25, 21);
    Label3 = label(client, QStringLiteral("Resultatfil"), 24, 147);
    eResultatfil = fileBox(client, 88, 144);
    ResultatfilKnapp = button(client, QStringLiteral("..."), 448, 144, 25, 21);
    BitBtn1 = button(client, QStringLiteral("Flett"), 168, 225, 75, 25);
    BitBtn1->setDefault(true);
    BitBtn2 = button(client, QStringLiteral("&Avslutt"), 264, 225, 75, 25);

    connect(BitBtn1, &QPushButton::clicked, this, &TFletteForm::LesFlettefiler);
    connect(BitBtn2, &QPushButton::clicked, this, &TFletteForm::BitBtn2Click);

    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Must follow the creation of the boxes, as it writes into them.
    FormCreate();
    // Holds the window at its size hint, which follows from the client's fixed size, so the user
    // cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFletteForm::FormCreate() {
    SetProgramName(QStringLiteral("Samflyt"));
    batmode_ = false;
    const MergeSwitches sw = ScanMergeSwitches(platform::CommandLine());
    eFlettemal->setEditText(sw.flettemal);
    eFletteData->setEditText(sw.fletteData);
    eResultatfil->setEditText(sw.resultatfil);
    batmode_ = sw.batmode;
}

void TFletteForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // they must not start another batch merge.
    if (!event->spontaneous())
        FormShow();
}

void TFletteForm::FormShow() {
    if (batmode_) {
        // The merge runs to its end inside the show event, and its result is kept, unlike that of
        // a merge started by the button.
        batchOk_ = engine_.LesFlettefiler();
        // quit() before the event loop runs would be lost: ask for it from the loop.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    setWindowTitle(QStringLiteral("Morvikan Samflyt 5.36 (30.10.2011)"));
}

void TFletteForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
    // Closing the main form ends the program, even while other windows are open.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFletteForm::FormClose() {}

void TFletteForm::LesFlettefiler() { engine_.LesFlettefiler(); }

// Goes through closeEvent, so the button ends the program just as the window's frame does.
void TFletteForm::BitBtn2Click() { close(); }

QString TFletteForm::flettemal() const { return eFlettemal->currentText(); }
QString TFletteForm::fletteData() const { return eFletteData->currentText(); }
QString TFletteForm::resultatfil() const { return eResultatfil->currentText(); }

void TFletteForm::closeMainForm(const QString&) { close(); }
