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
class NoticeLine;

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
    // The last merge of this session failed (its exit status is then 1).
    bool lastMergeFailed() const { return !lastMergeOk_; }
    // The notice under the boxes: where the last good merge put its result.
    QString notice() const;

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
    QAction* Forhandsvis1 = nullptr;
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
    void Forhandsvis1Click();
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
    void failed(const QStringList& messages, bool told) override;
    bool showsStops() const override { return everyObjectFromWindow_; }
    bool flett();
    bool flettEveryObject(const merge::MergeFiles& run);
    void showNotice(const QString& text);

    runtime::StartOptions options_;
    merge::MergeEngine engine_;
    std::unique_ptr<OpenDialog> OpenDialog_;
    TXMLVariabelForm* viewer_ = nullptr;
    bool batmode_ = false;
    bool batchOk_ = true;
    bool lastMergeOk_ = true;
    bool merging_ = false;               // failures reach the user only from a merge
    bool closeAfterRun_ = false;         // bryt asked for the form to close
    bool everyObjectFromWindow_ = false; // a run of many results with its summary box
    QStringList untold_;                 // what the run's failure box will show
    QString everyObjectFolder_;          // where the last run over every object wrote
    NoticeLine* notice_ = nullptr;
};

} // namespace ui
