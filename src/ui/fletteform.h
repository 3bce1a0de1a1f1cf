#pragma once

#include "merge/mergeengine.h"
#include "runtime/startoptions.h"
#include "ui/opendialog.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace ui {

class TXMLVariabelForm;

// The main form: the three file boxes with their browse buttons, "Flett", "Avslutt" and the
// menus "Handling" and "Hjelp".
class TFletteForm : public QMainWindow, private merge::MergeHost {
    Q_OBJECT
public:
    // The file boxes and batch mode come from the switches the program was started with.
    explicit TFletteForm(const runtime::StartOptions& options, QWidget* parent = nullptr);
    ~TFletteForm() override;

    bool batmode() const { return batmode_; }
    bool batchFailed() const { return batmode_ && !batchOk_; }

    // The variable viewer is created after this form; it is fed by every read from then on.
    void setVariableViewer(TXMLVariabelForm* viewer);
    void setOpenDialog(std::unique_ptr<OpenDialog> dialog);

    QComboBox* eFlettemal = nullptr;
    QComboBox* eFletteData = nullptr;
    QComboBox* eResultatfil = nullptr;
    QPushButton* FlettMalKnapp = nullptr;
    QPushButton* FletteDataKnapp = nullptr;
    QPushButton* ResultatfilKnapp = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    QMenu* Handling1 = nullptr;
    QAction* Vismal1 = nullptr;
    QAction* Visdata1 = nullptr;
    QAction* Visrapport1 = nullptr;
    QAction* Avslutt1 = nullptr;
    QMenu* Hjelp1 = nullptr;
    QAction* Oppstartparametere1 = nullptr;
    QAction* Systeminformasjon1 = nullptr;
    QAction* Oppdaterdirektefrainternett1 = nullptr;

public slots:
    void LesFlettefiler();
    void FlettMalKnappClick();
    void FletteDataKnappClick();
    void ResultatfilKnappClick();
    void BitBtn2Click();
    void Vismal1Click();
    void Visdata1Click();
    void Visrapport1Click();
    void Avslutt1Click();
    void Oppstartparametere1Click();
    void Systeminformasjon1Click();
    void Oppdaterdirektefrainternett1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void FormCreate();
    void FormShow();
    void FormClose();
    void browse(const QString& startFolder, QComboBox* box, const QString& recentKey);
    void fillRecentList(QComboBox* box, const QString& extension);

    // The three boxes' texts, taken once for a run.
    merge::MergeFiles files() const;
    // MergeHost
    void closeMainForm(const QString& reason) override;
    bool flett();

    runtime::StartOptions options_;
    merge::MergeEngine engine_;
    std::unique_ptr<OpenDialog> OpenDialog_;
    TXMLVariabelForm* viewer_ = nullptr;
    bool batmode_ = false;
    bool batchOk_ = true;
};

} // namespace ui
