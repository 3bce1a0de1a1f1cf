#pragma once

#include <QByteArrayView>
#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {

class ClickLabel;

// The system information dialog: program, files, machine and component facts on seven tabs
// (the sixth, "Spesial", hidden), gathered afresh at every showing. Most paths and names are
// links that hand their file, folder, program or page to the desktop.
class TSysInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TSysInfoForm(QWidget* parent = nullptr);
    ~TSysInfoForm() override;

    // Shows the picture of a JPEG in Image1; the picture stays empty when it cannot be read.
    void loadLogo(QByteArrayView jpeg);

    QFrame* Panel4 = nullptr;
    ClickLabel* Image1 = nullptr;
    ClickLabel* Label13 = nullptr;
    QLabel* Label16 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    QWidget* TabSheet1 = nullptr; // "Program"
    QLabel* cProgramnavn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* v_init = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* v_build = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* n_build = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* v_id = nullptr;
    QLabel* Label3 = nullptr;
    ClickLabel* v_Compiler = nullptr;
    QLabel* xmlv = nullptr;
    QLabel* lParameter = nullptr;
    QPlainTextEdit* ParamMemo = nullptr;

    QWidget* TabSheet2 = nullptr; // "Filer og mapper"
    QGroupBox* GroupBox1 = nullptr;
    ClickLabel* n_fil = nullptr;
    ClickLabel* nb_fil = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    ClickLabel* eLogfil = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    ClickLabel* cData = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    ClickLabel* NotesLabel = nullptr;

    QWidget* TabSheet3 = nullptr; // "Windows"
    QLabel* Label4 = nullptr;
    QLabel* PhysMem = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* FreeRes = nullptr;
    QLabel* v_platform = nullptr;
    QLabel* Label10 = nullptr;
    ClickLabel* n_system = nullptr;
    QLabel* Label17 = nullptr;
    ClickLabel* ProgramdataLabel = nullptr;
    QLabel* Label18 = nullptr;
    ClickLabel* Innstillinger = nullptr;
    QLabel* Label5 = nullptr;
    ClickLabel* lHosts = nullptr;
    QLabel* Label11 = nullptr;
    ClickLabel* lLMHosts = nullptr;

    QWidget* TabSheet4 = nullptr; // "Solvarde"
    ClickLabel* SolvardeLabel = nullptr;
    QLabel* Versjon = nullptr;
    QLabel* Dato = nullptr;
    QLabel* Bruker = nullptr;
    QLabel* Peker = nullptr;
    QLabel* SolvardeCache = nullptr;

    QWidget* TabSheet5 = nullptr; // "Tallvika"
    ClickLabel* v_firma = nullptr;
    ClickLabel* Label2 = nullptr;
    QLabel* v_Flash = nullptr;

    QWidget* TabSheet6 = nullptr; // "Spesial", its tab hidden
    QFrame* Panel2 = nullptr;
    QCheckBox* cWinTast = nullptr;
    QCheckBox* cWinDisTask = nullptr;
    QCheckBox* cWinStartKnapp = nullptr;
    QCheckBox* cWinTray = nullptr;
    QCheckBox* cWinShowTask = nullptr;
    QCheckBox* cWinDesktop = nullptr;

    QWidget* TabSheet7 = nullptr; // "Rapport"
    ClickLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    ClickLabel* Label19 = nullptr;
    QLabel* Label12 = nullptr;
    ClickLabel* PennfareLabel = nullptr;

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void n_systemClick();
    void Label2Click();
    void v_CompilerClick();
    void v_firmaClick();
    void lHostsClick();
    void lLMHostsClick();
    void cWinTastClick();
    void cWinShowTaskClick();
    void cWinDisTaskClick();
    void cWinStartKnappClick();
    void cWinDesktopClick();
    void cWinTrayClick();
    void cDataClick();
    void GroupBox4DblClick();
    void nb_filClick();
    void SolvardeLabelClick();
    void Image1DblClick();
    void NotesLabelClick();
    void ProgramdataLabelClick();
    void InnstillingerClick();
    void PennfareLabelClick();
    void Label14Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createHeader();
    void createPages();
    void createButtons();
    QWidget* createProgramPage();
    QWidget* createFilesPage();
    QWidget* createWindowsPage();
    QWidget* createSolvardePage();
    QWidget* createTallvikaPage();
    QWidget* createSpecialPage();
    QWidget* createReportPage();
    void connectHandlers();
};

// The dialog's form variable: the instance the program makes at start (never shown), then the
// one of the latest showing while it lasts.
TSysInfoForm* SysInfoForm();
// Makes the start instance, owned by the given form.
void CreateSysInfoForm(QWidget* owner);

// A fresh dialog on the main form, shown modally and released when it closes.
void ShowSystemInfo();

} // namespace ui
