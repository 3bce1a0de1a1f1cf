/*
 * Joins a window to the merge engine it owns: the form is itself a MergeHost, privately, so
 * outside code cannot use it as one, while the engine calls back into it during a run.
 */
#pragma once

#include "merge/mergeengine.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QPushButton;

// The main form: three file boxes, their browse buttons, "Flett" and "Avslutt".
class TFletteForm : public QMainWindow, private MergeHost {
    Q_OBJECT
public:
    explicit TFletteForm(QWidget* parent = nullptr);

    MergeEngine& engine() { return engine_; }
    bool batmode() const { return batmode_; }
    // False outside batch mode whatever batchOk_ holds; as that starts true, a batch counts as
    // failed only once it is cleared.
    bool batchFailed() const { return batmode_ && !batchOk_; }

    QComboBox* eFlettemal = nullptr;
    QComboBox* eFletteData = nullptr;
    QComboBox* eResultatfil = nullptr;

public slots:
    void LesFlettefiler();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();

    // MergeHost
    QString flettemal() const override;
    QString fletteData() const override;
    QString resultatfil() const override;
    // Can come twice in one run: the engine calls it for each missing input file, with the reason
    // cut to 255 characters.
    void closeMainForm(const QString& reason) override;

    QLabel* Label1 = nullptr;
    QLabel* Caption2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* FlettMalKnapp = nullptr;
    QPushButton* FletteDataKnapp = nullptr;
    QPushButton* ResultatfilKnapp = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Keeps only a reference to its host, which must outlive it.
    MergeEngine engine_;
    bool batmode_ = false;
    bool batchOk_ = true;
};
