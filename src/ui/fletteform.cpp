#include "fletteform.h"

#include "merge/everyobject.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "runtime/mergerun.h"
#include "runtime/updater.h"
#include "samflyt/version.h"
#include "settings/folders.h"
#include "settings/keys.h"
#include "settings/placement.h"
#include "settings/settingsfile.h"
#include "sysinfo/programname.h"
#include "ui/mainform.h"
#include "ui/mergepreview.h"
#include "ui/mergeprogress.h"
#include "ui/sysinfoform.h"
#include "ui/widgetwindow.h"
#include "ui/xmlvar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>

namespace ui {

namespace {

const QSize kClientSize(497, 270);
constexpr QLatin1String kPlacementName = settings::window::MainForm;
constexpr QLatin1String kTemplateList = settings::recent::Templates;
constexpr QLatin1String kResultList = settings::recent::Results;
constexpr QLatin1String kDataList = settings::recent::DataFiles;

QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QComboBox* fileBox(QWidget* parent, int x, int y) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(x, y, 353, 21);
    return box;
}

// A button with the focus answers Enter itself, as on every desktop; elsewhere Enter merges.
QPushButton* button(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    b->setAutoDefault(true);
    return b;
}

// The extension with its dot, empty when there is none; a data file is listed under its own.
QString extensionOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

} // namespace

// One line of text under the boxes, drawn by itself, empty until a merge has gone well: the form
// keeps its look, and a long name is cut in the middle so that both its ends show.
class NoticeLine : public QWidget {
public:
    explicit NoticeLine(QWidget* parent) : QWidget(parent) {}
    void setText(const QString& text) {
        text_ = text;
        setToolTip(text);
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (text_.isEmpty())
            return;
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text_, Qt::ElideMiddle, width()));
    }

private:
    QString text_;
};

TFletteForm::TFletteForm(const runtime::StartOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options), engine_(*this),
      OpenDialog_(std::make_unique<QtOpenDialog>()) {
    setWindowTitle(QStringLiteral("FletteForm"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    createControls();
    createMenus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed size now, not at the first show: a stored place beyond the screen is pulled
    // back by the form's own width, not by the size every new window starts with.
    layout()->activate();
    SetMainForm(this);
    FormCreate();
}

TFletteForm::~TFletteForm() {
    ClearMainForm(this);
}

void TFletteForm::createControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(kClientSize);
    setCentralWidget(client);

    label(client, QStringLiteral("Flettemal"), 24, 27);
    eFlettemal = fileBox(client, 88, 24);
    FlettMalKnapp = button(client, QStringLiteral("..."), {448, 24, 25, 21});
    label(client, QStringLiteral("Flettedata"), 24, 92);
    eFletteData = fileBox(client, 88, 89);
    FletteDataKnapp = button(client, QStringLiteral("..."), {448, 89, 25, 21});
    label(client, QStringLiteral("Resultatfil"), 24, 147);
    eResultatfil = fileBox(client, 88, 144);
    ResultatfilKnapp = button(client, QStringLiteral("..."), {448, 144, 25, 21});
    BitBtn1 = button(client, QStringLiteral("Flett"), {168, 225, 75, 25});
    BitBtn1->setDefault(true);
    BitBtn2 = button(client, QStringLiteral("&Avslutt"), {264, 225, 75, 25});
    notice_ = new NoticeLine(client);
    notice_->setGeometry(88, 185, 385, 21);
    // What the notice says was merged from the boxes as they were: an edit makes it old.
    for (QComboBox* box : {eFlettemal, eFletteData, eResultatfil})
        connect(box, &QComboBox::editTextChanged, this, [this] { showNotice({}); });
    // The default button acts only inside a dialog: Enter in a file box merges by way of the
    // box's own signal, which an open drop-down list never sends.
    for (QComboBox* box : {eFlettemal, eFletteData, eResultatfil})
        connect(box->lineEdit(), &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);

    // The designed tab order: the buttons first, then the boxes from the bottom up.
    const QList<QWidget*> order = {BitBtn1,     BitBtn2,         ResultatfilKnapp, eResultatfil,
                                   eFletteData, FletteDataKnapp, eFlettemal,       FlettMalKnapp};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    BitBtn1->setFocus(); // first in the tab order: the form opens with the focus on "Flett"

    connect(BitBtn1, &QPushButton::clicked, this, &TFletteForm::LesFlettefiler);
    connect(BitBtn2, &QPushButton::clicked, this, &TFletteForm::BitBtn2Click);
    connect(FlettMalKnapp, &QPushButton::clicked, this, &TFletteForm::FlettMalKnappClick);
    connect(FletteDataKnapp, &QPushButton::clicked, this, &TFletteForm::FletteDataKnappClick);
    connect(ResultatfilKnapp, &QPushButton::clicked, this, &TFletteForm::ResultatfilKnappClick);
}

void TFletteForm::createMenus() {
    Handling1 = menuBar()->addMenu(QStringLiteral("Handling"));
    Vismal1 = Handling1->addAction(QStringLiteral("Vis mal"), this, &TFletteForm::Vismal1Click);
    Visdata1 = Handling1->addAction(QStringLiteral("Vis data"), this, &TFletteForm::Visdata1Click);
    Visrapport1 =
        Handling1->addAction(QStringLiteral("Vis rapport"), this, &TFletteForm::Visrapport1Click);
    Forhandsvis1 =
        Handling1->addAction(QStringLiteral("Forhåndsvis"), this, &TFletteForm::Forhandsvis1Click);
    Handling1->addSeparator();
    Avslutt1 = Handling1->addAction(QStringLiteral("Avslutt"), this, &TFletteForm::Avslutt1Click);

    Hjelp1 = menuBar()->addMenu(QStringLiteral("Hjelp"));
    Oppstartparametere1 = Hjelp1->addAction(QStringLiteral("Oppstartparametere"), this,
                                            &TFletteForm::Oppstartparametere1Click);
    Systeminformasjon1 = Hjelp1->addAction(QStringLiteral("Systeminformasjon"), this,
                                           &TFletteForm::Systeminformasjon1Click);
    Oppdaterdirektefrainternett1 =
        Hjelp1->addAction(QStringLiteral("Oppdater direkte fra internett"), this,
                          &TFletteForm::Oppdaterdirektefrainternett1Click);
}

void TFletteForm::setVariableViewer(TXMLVariabelForm* viewer) {
    viewer_ = viewer;
    engine_.setView(viewer);
}

void TFletteForm::setOpenDialog(std::unique_ptr<OpenDialog> dialog) {
    OpenDialog_ = std::move(dialog);
}

void TFletteForm::FormCreate() {
    sysinfo::SetProgramName(QStringLiteral("Samflyt"));
    batmode_ = false;
    const merge::MergeSwitches& sw = options_.merge;
    eFlettemal->setEditText(sw.flettemal);
    eFletteData->setEditText(sw.fletteData);
    eResultatfil->setEditText(sw.resultatfil);
    batmode_ = sw.batmode;
    WidgetWindow window(this);
    QString onlyPosition = QStringLiteral("OnlyPos");
    settings::RestoreFormPlacement(window, kPlacementName, onlyPosition);
}

void TFletteForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFletteForm::FormShow() {
    if (batmode_) {
        batchOk_ = flett();
        platform::RequestQuit();
    }
    setWindowTitle(QStringLiteral("Morvikan Samflyt ") + QLatin1String(samflyt::kVersion) +
                   QStringLiteral(" (") + QLatin1String(samflyt::kReleaseDate) + u')');
    fillRecentList(eFlettemal, kTemplateList);
    fillRecentList(eResultatfil, kResultList);
    fillRecentList(eFletteData, kDataList);
}

// Positions 0 and 1 both give the newest name, so it is listed twice, as it always was.
void TFletteForm::fillRecentList(QComboBox* box, const QString& extension) {
    const QString text = box->currentText();
    for (int i = 0; i <= 9; ++i) {
        const QString name = settings::GetRecentFile(extension, i).left(255);
        if (!name.isEmpty())
            box->addItem(name);
    }
    box->setEditText(text);
}

void TFletteForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
    // Closing the main form ends the program, even while the viewer is open.
    platform::RequestQuit();
}

void TFletteForm::FormClose() {
    settings::SaveFormPlacement(WidgetWindow(this), kPlacementName, QString());
}

void TFletteForm::LesFlettefiler() {
    flett();
}

// A run's failure is said where the user is: in a box over the form, before bryt's closing takes
// the form away. A batch tells its caller on standard error instead, as it always has.
bool TFletteForm::flett() {
    const merge::MergeFiles run = files();
    merging_ = true;
    untold_.clear();
    closeAfterRun_ = false;
    showNotice({});
    const bool ok =
        options_.choice.alle ? flettEveryObject(run) : runtime::RunMerge(engine_, options_, run);
    merging_ = false;
    lastMergeOk_ = ok;
    if (!batmode_ && !untold_.isEmpty())
        platform::ShowMessage(untold_.join(QChar(QChar::LineSeparator)));
    untold_.clear();
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        close();
    } else if (ok && !batmode_ && !options_.choice.alle) {
        showNotice(QStringLiteral("Skrevet: ") + QFileInfo(run.resultatfil).fileName() +
                   QStringLiteral(" kl. ") + QTime::currentTime().toString(u"HH:mm:ss"));
    }
    return ok;
}

// From the window, a run of many results shows its progress and ends in a summary; a batch
// run tells its caller on standard error.
bool TFletteForm::flettEveryObject(const merge::MergeFiles& run) {
    if (batmode_)
        return runtime::RunMerge(engine_, options_, run);
    everyObjectFromWindow_ = true;
    merge::EveryObjectOutcome outcome;
    bool ok = false;
    {
        MergeProgress progress(this);
        engine_.watchEveryObject(&progress, &outcome);
        ok = runtime::RunMerge(engine_, options_, run);
        engine_.watchEveryObject(nullptr, nullptr);
    }
    everyObjectFromWindow_ = false;
    // Where nothing was written there is no folder of results to show.
    everyObjectFolder_ =
        outcome.written > 0 ? QFileInfo(outcome.firstResult).absolutePath() : QString();
    const QStringList failures = untold_;
    untold_.clear(); // the summary says them
    if (!closeAfterRun_) {
        ShowEveryObjectSummary(this, outcome, everyObjectFolder_, failures);
        if (outcome.written > 0) {
            showNotice(merge::ResultFiles(outcome.written) + QStringLiteral(" skrevet i ") +
                       QDir::toNativeSeparators(everyObjectFolder_) + QStringLiteral(" kl. ") +
                       QTime::currentTime().toString(u"HH:mm:ss"));
        }
    } else {
        untold_ = failures;
    }
    return ok;
}

QString TFletteForm::notice() const {
    return notice_->text();
}

void TFletteForm::showNotice(const QString& text) {
    notice_->setText(text);
}

void TFletteForm::browse(const QString& startFolder, QComboBox* box, const QString& recentKey) {
    const std::optional<QString> chosen =
        OpenDialog_->execute(this, settings::morvikanpath(startFolder));
    if (!chosen)
        return;
    box->setEditText(*chosen);
    const QString key = recentKey.isEmpty() ? extensionOf(*chosen) : recentKey;
    settings::AddRecentFile(key, *chosen);
    box->addItem(*chosen);
    box->setEditText(*chosen);
}

void TFletteForm::FlettMalKnappClick() {
    browse(settings::folder::Templates, eFlettemal, kTemplateList);
}

void TFletteForm::FletteDataKnappClick() {
    browse(settings::folder::Templates, eFletteData, QString());
}

void TFletteForm::ResultatfilKnappClick() {
    browse(settings::folder::Results, eResultatfil, kResultList);
}

void TFletteForm::BitBtn2Click() {
    close();
}

void TFletteForm::Vismal1Click() {
    platform::OpenForUser(eFlettemal->currentText());
}

void TFletteForm::Visdata1Click() {
    engine_.lesflettefil(eFletteData->currentText(), options_.data);
    if (!viewer_)
        return;
    // An open viewer comes to the front, as a form's Show brings it.
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
}

// After a run over every object there is no one report: its folder holds them all.
void TFletteForm::Visrapport1Click() {
    if (options_.choice.alle && !everyObjectFolder_.isEmpty())
        platform::OpenForUser(everyObjectFolder_);
    else
        platform::OpenForUser(eResultatfil->currentText());
}

// Writes nothing: the data file is read afresh for the window, which merges in memory.
void TFletteForm::Forhandsvis1Click() {
    ShowMergePreview(this, files());
}

void TFletteForm::Avslutt1Click() {
    close();
}

void TFletteForm::Oppstartparametere1Click() {
    // The maker's web site, in front of the page about the start-up switches.
    QString site = settings::ReadText(settings::key::MakerSite);
    while (site.endsWith(u'/'))
        site.chop(1);
    platform::OpenForUser(site + QStringLiteral("/doc/samflyt.htm"));
}

void TFletteForm::Systeminformasjon1Click() {
    ShowSystemInfo();
}

void TFletteForm::Oppdaterdirektefrainternett1Click() {
    runtime::StartUpdater();
}

merge::MergeFiles TFletteForm::files() const {
    return {eFlettemal->currentText(), eFletteData->currentText(), eResultatfil->currentText(),
            options_.data};
}

void TFletteForm::closeMainForm(const QString& reason) {
    if (batmode_) { // the caller of a batch run learns why it ended
        platform::WriteError(reason);
        close();
        return;
    }
    // Closed once the run's box has been read.
    if (merging_)
        closeAfterRun_ = true;
    else
        close();
}

void TFletteForm::failed(const QStringList& messages, bool told) {
    if (merging_ && !told)
        untold_.append(messages);
}

} // namespace ui
