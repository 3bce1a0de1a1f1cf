/*
 * Builds the system information dialog, fills it and answers its clicks. The constructor makes a
 * header, a set of tabs and a button row, and then connects the handlers, which need the controls
 * to exist. Apart from fixed captions the labels start empty: each time the program shows the
 * dialog, FormShow gathers the system's facts, has them turned into texts and puts those in the
 * labels. Clicks open files, folders and pages through the platform layer, or send a test page to
 * the preview or the printer. ShowSystemInfo makes a new dialog for each call and runs it until it
 * is closed.
 */
#include "sysinfoform.h"

#include "picture/jpegdecoder.h"
#include "platform/desktopshell.h"
#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "printing/page.h"
#include "printing/testpage.h"
#include "runtime/updater.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "sysinfo/sysinfolinks.h"
#include "sysinfo/sysinfotexts.h"
#include "textfiles/programlog.h"
#include "ui/clicklabel.h"
#include "ui/mainform.h"
#include "ui/printform.h"
#include "ui/sysinfologo.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>

namespace ui {
namespace {

// Caption and value side by side, one pair a row from `row` on; the row after the last.
int addCaptionRows(QGridLayout* grid, int row,
                   std::initializer_list<std::pair<QLabel*, QLabel*>> pairs) {
    for (const auto& [caption, value] : pairs) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // Five pairs from row 3 on fill rows 3 to 7, so 8 is returned: the first free row.
    return row;
}

const QSize kClientSize(527, 375);
// Header and footer take 81 + 48 = 129 of the dialog's 375 pixels, which leaves 246 for the tabs.
// A change to one of these heights is paid for by the tabs, as the dialog's size is fixed.
constexpr int kHeaderHeight = 81;
constexpr int kFooterHeight = 48;
constexpr int kLogoSide = 73;
const QColor kTitleGreen(0, 128, 0);
const QString kNotice =
    QStringLiteral("Oppgi opplysningene i dette vinduet når du kontakter brukerstøtte.");

// The pointer watches the dialog without owning it. It turns null by itself when the dialog is
// deleted, by its owner or by deleteLater, so SysInfoForm() never hands out a dialog that is gone.
QPointer<TSysInfoForm>& formVariable() {
    static QPointer<TSysInfoForm> form;
    return form;
}

// Every text here is shown as it is: a folder named "<b>" is no markup.
QLabel* label(QWidget* parent, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Used as it is for the logo and the title, which answer a double click but are not made to look
// like links; link() builds on it for the rest.
ClickLabel* clickLabel(QWidget* parent, const QString& text = {}) {
    auto* l = new ClickLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

ClickLabel* link(QWidget* parent, const QString& text = {}) {
    ClickLabel* l = clickLabel(parent, text);
    l->makeLink();
    return l;
}

// A path may be longer than the page is wide: it wraps rather than being cut off.
ClickLabel* pathLink(QWidget* parent) {
    ClickLabel* l = link(parent);
    l->setWordWrap(true);
    return l;
}

// Starts from the widget's present font, so a family chosen earlier is kept. Sizes are in pixels,
// the unit of the fixed header geometry the texts must fit into.
void sizeFont(QWidget* widget, int pixels, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

// Changes a copy of the palette, so the other colours stay as they were. WindowText is the role a
// label draws its text with.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A tab whose content scrolls when long paths need more room than the tab has; the controls go
// on the content, which is returned.
QWidget* page(QTabWidget* tabs, const QString& title, QWidget** tab) {
    *tab = new QWidget;
    // Two widgets come out of this: `tab` is what the tab control knows and what the caller keeps
    // as its TabSheet, while the returned content is what the caller puts its controls and layout
    // on.
    auto* scroller = new QScrollArea(*tab);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // The content is kept as wide as the view, so a long path wraps and makes the page taller.
    // Scrolling is therefore up and down only.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroller->setWidget(content);
    auto* fill = new QVBoxLayout(*tab);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroller);
    tabs->addTab(*tab, title);
    return content;
}

// The full path under the Windows folder, so that finding the program does not depend on the
// search path.
QString explorerProgram() {
    return platform::EnvironmentVariable("SystemRoot") + QStringLiteral("\\explorer.exe");
}

// The editor is named outright instead of being chosen by file type: a file such as hosts has no
// extension to choose by.
void openInEditor(const QString& file) {
    platform::OpenForUser(QStringLiteral("notepad.exe"), file, {});
}

} // namespace

TSysInfoForm::TSysInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SysInfoForm"));
    setWindowTitle(QStringLiteral("Morvikan systeminformasjon"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Only the main form waits for it: the preview it opens must take the mouse.
    setWindowModality(Qt::WindowModal);
    setFixedSize(kClientSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // These three calls create Panel4, PageControl1 and Panel1, so they must come before the lines
    // that add those to the layout, and before connectHandlers, which uses the controls inside
    // them.
    createHeader();
    createPages();
    createButtons();
    layout->addWidget(Panel4);
    // The only one with a stretch factor: header and footer have fixed heights and the tabs get
    // what is left.
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);
    connectHandlers();
    loadLogo(SysInfoLogoJpeg());
    // The close button takes the focus from the start, ahead of the tabs and links created before
    // it, so the keyboard can close the dialog at once.
    BitBtn1->setFocus();
}

// The controls are children of the dialog, directly or through its panels and tabs, so Qt deletes
// them along with it.
TSysInfoForm::~TSysInfoForm() = default;

void TSysInfoForm::createHeader() {
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(kHeaderHeight);
    QPalette white = Panel4->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel4->setPalette(white);
    Panel4->setAutoFillBackground(true);

    // The logo's own white ground meets the panel's: nothing of the panel needs to show through.
    Image1 = clickLabel(Panel4);
    // The logo is centred in height: (81 - 73) / 2 = 4 pixels above and below, the same as its
    // distance from the left edge.
    Image1->setGeometry(4, (kHeaderHeight - kLogoSide) / 2, kLogoSide, kLogoSide);
    Image1->setAlignment(Qt::AlignCenter);

    // Centred on the dialog, clear of the logo on either side.
    const int textLeft = 2 * 4 + kLogoSide;
    // textLeft is 8 + 73 = 81, and the width 527 - 2 * 81 = 365. The text thus ends at 446, as far
    // from the right edge as it starts from the left.
    const int textWidth = kClientSize.width() - 2 * textLeft;
    Label13 = clickLabel(Panel4);
    Label13->setAlignment(Qt::AlignCenter);
    QFont title = Label13->font();
    // Families are tried in this order, and the one the label had comes last, for systems with
    // neither of the others. This has to be set on the label before sizeFont, which copies the
    // label's font and changes only size and weight.
    title.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), title.family()});
    Label13->setFont(title);
    sizeFont(Label13, 19, true);
    setTextColour(Label13, kTitleGreen);
    Label13->setGeometry(textLeft, 10, textWidth, 30);

    Label16 = label(Panel4, kNotice);
    Label16->setAlignment(Qt::AlignCenter);
    Label16->setWordWrap(true);
    sizeFont(Label16, 9, false);
    setTextColour(Label16, kTitleGreen);
    // The title covers 10 to 40 and this notice 42 to 74, inside the header's 81 pixels. The
    // notice wraps within its 32 pixels, so a longer text or a larger font needs new numbers here.
    Label16->setGeometry(textLeft, 42, textWidth, 32);
}

void TSysInfoForm::createPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    PageControl1->setUsesScrollButtons(false);
    // Each of these calls adds its own tab to PageControl1 through page(), so PageControl1 must
    // exist already and the order of the calls is the order of the tabs.
    TabSheet1 = createProgramPage();
    TabSheet2 = createFilesPage();
    TabSheet3 = createWindowsPage();
    TabSheet4 = createSolvardePage();
    TabSheet5 = createTallvikaPage();
    TabSheet6 = createSpecialPage();
    TabSheet7 = createReportPage();
    // The switches for the desktop shell are for the maker's own people: nothing shows the tab.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet6), false);
    PageControl1->setCurrentWidget(TabSheet1);
}

QWidget* TSysInfoForm::createProgramPage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Program"), &tab);
    cProgramnavn = label(sheet);
    sizeFont(cProgramnavn, 12, true);
    cProgramnavn->setWordWrap(true);
    Label1 = label(sheet, QStringLiteral("Init versjon"));
    v_init = label(sheet);
    Label7 = label(sheet, QStringLiteral("Build nr."));
    v_build = label(sheet);
    Label9 = label(sheet, QStringLiteral("Build dato"));
    n_build = label(sheet);
    Label6 = label(sheet, QStringLiteral("Build ID"));
    v_id = label(sheet);
    Label3 = label(sheet, QStringLiteral("Kompilert med"));
    // Only the link's look and hint are set here. Its text comes from FormShow and its click from
    // connectHandlers, as for the other links whose text is not given at creation.
    v_Compiler = link(sheet);
    v_Compiler->setToolTip(sysinfo::CompilerHint());
    xmlv = label(sheet);
    lParameter = label(sheet);
    ParamMemo = new QPlainTextEdit(sheet);
    ParamMemo->setObjectName(QStringLiteral("ParamMemo"));
    ParamMemo->setReadOnly(true);
    ParamMemo->setFrameShape(QFrame::NoFrame);
    // One parameter stands on each line, so a long one scrolls sideways instead of breaking into
    // what would look like two.
    ParamMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ParamMemo->document()->setDocumentMargin(0);
    // It takes the room left below its caption, however many parameters there are.
    ParamMemo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QPalette face = ParamMemo->palette();
    // The text area takes the colour of buttons in place of the usual input background, as it is
    // for reading only.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ParamMemo->setPalette(face);
    // Stays hidden until FormShow learns whether there are parameters to show.
    ParamMemo->hide();

    // The build facts in a column of their own, so that a long list of parameters beside them
    // never pulls their lines apart.
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(6);
    addCaptionRows(facts, 0,
                   {{Label1, v_init},
                    {Label7, v_build},
                    {Label9, n_build},
                    {Label6, v_id},
                    {Label3, v_Compiler}});
    auto* factColumn = new QVBoxLayout;
    factColumn->addLayout(facts);
    // Takes the spare height, so the facts stay together at the top.
    factColumn->addStretch();
    auto* parameters = new QVBoxLayout;
    parameters->addWidget(xmlv);
    parameters->addSpacing(6);
    parameters->addWidget(lParameter);
    parameters->addWidget(ParamMemo, 1);
    // With the memo hidden, this stretch takes the free height and keeps the captions at the top.
    // With the memo visible it yields, because the memo has a stretch factor of 1 and this has 0.
    parameters->addStretch();
    // Nested layouts take their spacing from the one around them: the gap between the columns
    // is a spacer, not the spacing.
    auto* columns = new QHBoxLayout;
    columns->addLayout(factColumn);
    columns->addSpacing(24);
    columns->addLayout(parameters, 1);
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->addWidget(cProgramnavn);
    outer->addSpacing(6);
    outer->addLayout(columns, 1);
    // The tab is returned, not the sheet: createPages looks tabs up in PageControl1 by these
    // pointers, and the sheet is only the content inside the scroll area.
    return tab;
}

QWidget* TSysInfoForm::createFilesPage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Filer og mapper"), &tab);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(10, 6, 10, 6);
    // Takes the addresses of the members, because the labels do not exist yet: each is created
    // inside its box and then stored through the pointer. The boxes stand in the order of the
    // calls below.
    auto group = [&](const QString& title, std::initializer_list<ClickLabel**> links) {
        auto* box = new QGroupBox(title, sheet);
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(8, 2, 8, 4);
        inside->setSpacing(2);
        for (ClickLabel** l : links) {
            *l = pathLink(box);
            inside->addWidget(*l);
        }
        column->addWidget(box);
        return box;
    };
    // Two links share this box: the settings file, then the personal one.
    GroupBox1 = group(QStringLiteral("Inifil"), {&n_fil, &nb_fil});
    GroupBox5 = group(QStringLiteral("Loggfil:"), {&eLogfil});
    GroupBox6 = group(QStringLiteral("Datamappe:"), {&cData});
    GroupBox2 = group(QStringLiteral("Andre:"), {&NotesLabel});
    column->addStretch();
    return tab;
}

QWidget* TSysInfoForm::createWindowsPage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Windows"), &tab);
    Label4 = label(sheet, QStringLiteral("Minne tilgjengelig for Windows"));
    PhysMem = label(sheet);
    Label8 = label(sheet, QStringLiteral("Minne i bruk"));
    FreeRes = label(sheet);
    v_platform = label(sheet);
    Label10 = label(sheet, QStringLiteral("Systemområde"));
    n_system = pathLink(sheet);
    Label17 = label(sheet, QStringLiteral("Programdata"));
    ProgramdataLabel = pathLink(sheet);
    Label18 = label(sheet, QStringLiteral("Midlertidige filer:"));
    Innstillinger = pathLink(sheet);
    Label5 = label(sheet, QStringLiteral("Hosts:"));
    lHosts = pathLink(sheet);
    Label11 = label(sheet, QStringLiteral("Lmhosts:"));
    lLMHosts = pathLink(sheet);

    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(12);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(PhysMem, 0, 1);
    grid->addWidget(Label8, 1, 0);
    grid->addWidget(FreeRes, 1, 1);
    // This text has no caption, so it spans both columns of row 2, and the pairs below start at
    // row 3.
    grid->addWidget(v_platform, 2, 0, 1, 2);
    const int end = addCaptionRows(grid, 3,
                                   {{Label10, n_system},
                                    {Label17, ProgramdataLabel},
                                    {Label18, Innstillinger},
                                    {Label5, lHosts},
                                    {Label11, lLMHosts}});
    grid->setColumnStretch(1, 1);
    // The empty row after the last pair takes the spare height, so the rows above are not spread
    // over the page.
    grid->setRowStretch(end, 1);
    return tab;
}

QWidget* TSysInfoForm::createSolvardePage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Solvarde"), &tab);
    SolvardeLabel = link(sheet);
    sizeFont(SolvardeLabel, 13, true);
    SolvardeLabel->setToolTip(QStringLiteral("Start Solvarde Database Desktop"));
    Versjon = label(sheet);
    Dato = label(sheet);
    Bruker = label(sheet);
    Peker = label(sheet);
    SolvardeCache = label(sheet);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 10, 12, 10);
    // Aligned left, the link is only as wide as its text; otherwise the empty space beside it
    // would be part of the label and react to clicks too.
    column->addWidget(SolvardeLabel, 0, Qt::AlignLeft);
    column->addSpacing(4);
    for (QLabel* line : {Versjon, Dato, Bruker, Peker, SolvardeCache})
        column->addWidget(line);
    column->addStretch();
    return tab;
}

QWidget* TSysInfoForm::createTallvikaPage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Tallvika"), &tab);
    v_firma = link(sheet);
    v_firma->setToolTip(sysinfo::ServerHint());
    Label2 = link(sheet, QStringLiteral("Databaseversjon "));
    Label2->setToolTip(QStringLiteral("Gå til Devarts hjemmeside"));
    v_Flash = label(sheet);

    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(12, 10, 12, 10);
    // Spans both columns, so a long server name does not widen the caption column, and is aligned
    // left so that it is no wider than its text.
    grid->addWidget(v_firma, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(v_Flash, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return tab;
}

QWidget* TSysInfoForm::createSpecialPage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Spesial"), &tab);
    Panel2 = new QFrame(sheet);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Disabling the panel disables the check boxes on it, because they are its children.
    // GroupBox4DblClick enables them again all at once.
    Panel2->setEnabled(false);
    auto* boxes = new QVBoxLayout(Panel2);
    auto box = [&](const QString& text) {
        auto* check = new QCheckBox(text, Panel2);
        boxes->addWidget(check);
        return check;
    };
    // A tick means a restriction: something blocked or hidden. The handlers turn this into what
    // the platform calls expect.
    cWinTast = box(QStringLiteral("Ikke tillat systemtaster"));
    cWinDisTask = box(QStringLiteral("Sperr oppgavelinje"));
    cWinStartKnapp = box(QStringLiteral("Sperr startknappen"));
    cWinTray = box(QStringLiteral("Skjul systemstatusfelt"));
    cWinShowTask = box(QStringLiteral("Skjul oppgavelinje"));
    cWinDesktop = box(QStringLiteral("Skjul skrivebord"));

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(Panel2);
    column->addStretch();
    return tab;
}

QWidget* TSysInfoForm::createReportPage() {
    QWidget* tab = nullptr;
    QWidget* sheet = page(PageControl1, QStringLiteral("Rapport"), &tab);
    Label14 = link(sheet, QStringLiteral("Utskrift"));
    Label15 = label(sheet, QStringLiteral("og"));
    Label19 = link(sheet, QStringLiteral("forhåndsvisning"));
    // The casts give the list one element type: ClickLabel and QLabel pointers side by side would
    // not let the compiler deduce it.
    for (QLabel* word : {static_cast<QLabel*>(Label14), Label15, static_cast<QLabel*>(Label19)})
        sizeFont(word, 13, true);
    Label12 = label(sheet, QStringLiteral("Rapportgenerator"));
    PennfareLabel = link(sheet);

    auto* line = new QHBoxLayout;
    // The three labels read as one phrase, "Utskrift og forhåndsvisning", in which the first word
    // prints and the last opens the preview.
    line->addWidget(Label14);
    line->addWidget(Label15);
    line->addWidget(Label19);
    line->addStretch();
    auto* version = new QHBoxLayout;
    version->setSpacing(12);
    version->addWidget(Label12);
    version->addWidget(PennfareLabel);
    version->addStretch();
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 10, 12, 10);
    column->addLayout(line);
    column->addSpacing(8);
    column->addLayout(version);
    column->addStretch();
    return tab;
}

void TSysInfoForm::createButtons() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kFooterHeight);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("Lukk"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button it answers Enter in the dialog.
    BitBtn1->setDefault(true);
    BitBtn1->setFixedSize(87, 27);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    row->addWidget(BitBtn1);
}

void TSysInfoForm::connectHandlers() {
    connect(BitBtn1, &QPushButton::clicked, this, &TSysInfoForm::BitBtn1Click);
    // Each link is paired with its handler, and a new link needs a row here to do anything.
    // Label19 and PennfareLabel share a handler, as both open the preview.
    const std::pair<ClickLabel*, void (TSysInfoForm::*)()> clicks[] = {
        {n_fil, &TSysInfoForm::BitBtn3Click},
        {nb_fil, &TSysInfoForm::nb_filClick},
        {eLogfil, &TSysInfoForm::BitBtn2Click},
        {cData, &TSysInfoForm::cDataClick},
        {NotesLabel, &TSysInfoForm::NotesLabelClick},
        {n_system, &TSysInfoForm::n_systemClick},
        {ProgramdataLabel, &TSysInfoForm::ProgramdataLabelClick},
        {Innstillinger, &TSysInfoForm::InnstillingerClick},
        {lHosts, &TSysInfoForm::lHostsClick},
        {lLMHosts, &TSysInfoForm::lLMHostsClick},
        {SolvardeLabel, &TSysInfoForm::SolvardeLabelClick},
        {v_firma, &TSysInfoForm::v_firmaClick},
        {Label2, &TSysInfoForm::Label2Click},
        {v_Compiler, &TSysInfoForm::v_CompilerClick},
        {Label14, &TSysInfoForm::Label14Click},
        {Label19, &TSysInfoForm::PennfareLabelClick},
        {PennfareLabel, &TSysInfoForm::PennfareLabelClick},
    };
    for (const auto& [control, handler] : clicks)
        connect(control, &ClickLabel::clicked, this, handler);
    // The logo and the title answer only a double click, so they are connected apart from the
    // table above.
    connect(Image1, &ClickLabel::doubleClicked, this, &TSysInfoForm::Image1DblClick);
    connect(Label13, &ClickLabel::doubleClicked, this, &TSysInfoForm::GroupBox4DblClick);

    const std::pair<QCheckBox*, void (TSysInfoForm::*)()> toggles[] = {
        {cWinTast, &TSysInfoForm::cWinTastClick},
        {cWinDisTask, &TSysInfoForm::cWinDisTaskClick},
        {cWinStartKnapp, &TSysInfoForm::cWinStartKnappClick},
        {cWinTray, &TSysInfoForm::cWinTrayClick},
        {cWinShowTask, &TSysInfoForm::cWinShowTaskClick},
        {cWinDesktop, &TSysInfoForm::cWinDesktopClick},
    };
    // clicked is sent when the user operates the box, not when code calls setChecked, so setting a
    // box from code would leave the desktop alone.
    for (const auto& [box, handler] : toggles)
        connect(box, &QCheckBox::clicked, this, handler);
}

void TSysInfoForm::loadLogo(QByteArrayView jpeg) {
    const QImage logo = picture::DecodeJpeg(jpeg);
    // Without an image the label is emptied and the dialog opens without a logo; a missing picture
    // is no reason to stop.
    if (logo.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(logo));
}

void TSysInfoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Only a show made by the program fills the labels, so the texts do not change under
    // the reader's eyes.
    if (!event->spontaneous())
        FormShow();
}

void TSysInfoForm::FormShow() {
    // The report version is known to the printing layer, so it is added to the queries here. That
    // must happen before FillSysInfo, which makes all the texts from the finished queries in one
    // go.
    sysinfo::SysInfoQueries queries = sysinfo::SystemQueries();
    queries.reportVersionText = printing::ReportVersionText();
    queries.reportVersionDate = printing::ReportVersionDate();
    const sysinfo::SysInfoTexts t = sysinfo::FillSysInfo(queries);

    Label13->setText(t.title);
    cProgramnavn->setText(t.programFile);
    PhysMem->setText(t.physicalMemory);
    FreeRes->setText(t.memoryLoad);
    v_init->setText(t.version);
    v_build->setText(t.buildNumber);
    v_firma->setText(t.databaseServer);
    n_build->setText(t.buildDate);
    v_Flash->setText(t.databaseVersion);
    v_Compiler->setText(t.compiler);
    v_id->setText(t.buildId);
    n_fil->setText(t.settingsFile);
    nb_fil->setText(t.personalSettingsFile);
    v_platform->setText(t.platformDescription);
    n_system->setText(t.systemFolder);
    xmlv->setText(t.xmlReader);
    eLogfil->setText(t.logFile);
    lHosts->setText(t.hostsFile);
    lLMHosts->setText(t.lmhostsFile);
    cData->setText(t.dataFolder);
    lParameter->setText(t.parameterCaption);
    ParamMemo->setPlainText(t.parameters.join(u'\n'));
    // Set on every showing, so the memo is hidden again when there is nothing to list.
    ParamMemo->setVisible(t.parametersShown);
    SolvardeLabel->setText(t.dbProductName);
    SolvardeCache->setText(t.dbWriteCache);
    Versjon->setText(t.dbProductVersion);
    Dato->setText(t.dbProductDate);
    Bruker->setText(t.dbUserMode);
    Peker->setText(t.pointerSize);
    NotesLabel->setText(t.notesDataFolder);
    ProgramdataLabel->setText(t.appDataFolder);
    Innstillinger->setText(t.tempFolder);
    PennfareLabel->setText(t.reportVersion);
    // A file that is not there has nothing to open: its name shows as plain text.
    for (ClickLabel* file : {n_fil, nb_fil, lHosts, lLMHosts})
        file->setLink(platform::FileExists(file->text()));
}

void TSysInfoForm::BitBtn1Click() {
    // Ends the exec() in ShowSystemInfo, which then releases the dialog.
    accept();
}

// The log file then holds every line of this run, whatever it held before.
void TSysInfoForm::BitBtn2Click() {
    // A log that could not be saved is shown as the file holds it; the save logged why.
    static_cast<void>(textfiles::SaveLog());
    platform::OpenForUser(textfiles::LogFileName(), {}, {});
}

void TSysInfoForm::BitBtn3Click() {
    // The name is asked for again at the click instead of being read from the label.
    openInEditor(settings::SettingsFileName());
}

void TSysInfoForm::n_systemClick() {
    // The folder is given to Explorer as its argument, as in cDataClick.
    const QString system = platform::SystemFolder();
    platform::OpenForUser(explorerProgram(), system, system);
}

void TSysInfoForm::Label2Click() {
    platform::OpenForUser(sysinfo::ComponentVendorPage(), {}, {});
}

void TSysInfoForm::v_CompilerClick() {
    platform::OpenForUser(sysinfo::CompilerPage(), {}, {});
}

void TSysInfoForm::v_firmaClick() {
    platform::OpenForUser(sysinfo::ServerProductPage(), {}, {});
}

void TSysInfoForm::lHostsClick() {
    // The label's text is itself the file name here, as it is for the notes, program data and
    // temporary folders. FormShow must therefore put the bare path in these labels, with no
    // caption or other words around it.
    openInEditor(lHosts->text());
}

void TSysInfoForm::lLMHostsClick() {
    openInEditor(lLMHosts->text());
}

void TSysInfoForm::cWinTastClick() {
    // Passed on as it is, because this call takes "disabled". The other five take "visible" or
    // "enabled" and get the opposite of the tick: ticking "Skjul oppgavelinje" calls
    // SetTaskbarVisible(false), and clearing it calls it with true.
    platform::SetSystemKeysDisabled(cWinTast->isChecked());
}

void TSysInfoForm::cWinShowTaskClick() {
    platform::SetTaskbarVisible(!cWinShowTask->isChecked());
}

void TSysInfoForm::cWinDisTaskClick() {
    platform::SetTaskbarEnabled(!cWinDisTask->isChecked());
}

void TSysInfoForm::cWinStartKnappClick() {
    platform::SetStartButtonEnabled(!cWinStartKnapp->isChecked());
}

void TSysInfoForm::cWinDesktopClick() {
    platform::SetDesktopIconsVisible(!cWinDesktop->isChecked());
}

void TSysInfoForm::cWinTrayClick() {
    platform::SetTaskbarToolbarVisible(!cWinTray->isChecked());
}

void TSysInfoForm::cDataClick() {
    // Looked up at the click, so the label's text plays no part in what is opened.
    const QString data = settings::morvikanpath(settings::folder::Data);
    platform::OpenForUser(explorerProgram(), data, data);
}

// Named after the control it once belonged to; the title serves it now.
void TSysInfoForm::GroupBox4DblClick() {
    // There is no way back in this dialog: the boxes stay enabled until it is gone, and the next
    // ShowSystemInfo starts with a new dialog and a disabled panel.
    Panel2->setEnabled(true);
}

void TSysInfoForm::nb_filClick() {
    // Built anew from the settings folder and the current user's name, not taken from the label.
    openInEditor(
        sysinfo::PersonalSettingsFile(settings::SettingsFolder(), settings::CurrentUserName()));
}

void TSysInfoForm::SolvardeLabelClick() {
    // The database program is expected in the program's own Bin folder. This is the one call here
    // that marks its target as a program; the others leave that argument out.
    platform::OpenForUser(settings::morvikanpath(settings::folder::Bin) +
                              QStringLiteral("solvarde.exe"),
                          {}, {}, platform::ShellTarget::Program);
}

void TSysInfoForm::Image1DblClick() {
    runtime::CreateDesktopShortcut();
}

void TSysInfoForm::NotesLabelClick() {
    // The folder itself is opened, without naming Explorer as n_systemClick does.
    platform::OpenForUser(NotesLabel->text(), {}, {});
}

void TSysInfoForm::ProgramdataLabelClick() {
    platform::OpenForUser(ProgramdataLabel->text(), {}, {});
}

void TSysInfoForm::InnstillingerClick() {
    platform::OpenForUser(Innstillinger->text(), {}, {});
}

void TSysInfoForm::PennfareLabelClick() {
    // The drawing procedure is set first because the preview fetches the current one at every
    // paint. It stays set afterwards, so the preview goes on showing the test page until another
    // is chosen.
    printing::SetPageDrawProc(printing::TestPage);
    printing::ShowPrintPreview();
}

void TSysInfoForm::Label14Click() {
    // The same test page as in the preview, sent to printing directly. Here too the procedure must
    // be in place before the job starts.
    printing::SetPageDrawProc(printing::TestPage);
    printing::PrintDocument();
}

TSysInfoForm* SysInfoForm() {
    // Null when no dialog exists, so callers must check.
    return formVariable();
}

void CreateSysInfoForm(QWidget* owner) {
    // The owner deletes this form; formVariable only keeps track of it.
    formVariable() = new TSysInfoForm(owner);
}

void ShowSystemInfo() {
    // A new dialog each time, so nothing typed, ticked or enabled in an earlier one remains. From
    // here on SysInfoForm() gives this one, until it is deleted.
    auto* form = new TSysInfoForm(MainForm());
    formVariable() = form;
    // Returns when the dialog is closed. The window modality set in the constructor still holds,
    // so only the main form is blocked and a preview opened from here can be used meanwhile.
    form->exec();
    // Released, not deleted: the events still queued for it are handled first.
    form->deleteLater();
}

} // namespace ui
