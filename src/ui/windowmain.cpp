#include "ui/windowinterface.h"

#include "platform/cursor.h"
#include "platform/messages.h"
#include "printing/page.h"
#include "runtime/sharedunits.h"
#include "runtime/startoptions.h"
#include "samflyt/version.h"
#include "ui/fletteform.h"
#include "ui/mergeprogress.h"
#include "ui/printform.h"
#include "ui/qttranslation.h"
#include "ui/sysinfoform.h"
#include "ui/xmlvar.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>

namespace {

const char kApplicationTitle[] = "Morvikan Samflyt";

void showCursor(bool busy) {
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Back to the default pointer, not to whatever was shown before.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void showMessageBox(const QString& text) {
    // Over the window it is about, when one is open.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("FEIL"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

int runWithWindows(int argc, char** argv, const runtime::StartOptions& options) {
    platform::QuietQtNotices();
    const bool batch = options.merge.batmode;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kApplicationTitle));
    // Before any window: Qt's own dialogs speak Bokmål like the rest of the program. Without the
    // translation they speak English, and the program runs all the same.
    ui::InstallQtTranslation(ui::QtTranslationQm());
    // Closing the main form ends the program on its own terms; Qt's own ending would close the
    // other windows first and so store their placements.
    QApplication::setQuitOnLastWindowClosed(false);
    // The forms were drawn for a small sans-serif at 8 points; menus and boxes follow them.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    // A batch run tells its caller what went wrong, also when somebody clicks the box away.
    platform::MessageBox().set([batch](const QString& text) {
        if (batch)
            platform::WriteError(QStringLiteral("FEIL: ") + text);
        showMessageBox(text);
    });
    platform::Cursor().set(showCursor);
    ui::EveryObjectSummaryBox().set(ui::ShowSummaryBox);
    QString error;
    if (!runtime::StartSharedUnits(options, &error)) {
        platform::ShowMessage(error);
        ui::RemoveQtTranslation();
        return 3;
    }
    // Printing starts last of the shared units and only with windows: a batch run never prints.
    printing::StartUnit();
    int status = 0;
    {
        ui::TFletteForm form(options);
        // Made among the forms as it always was, and never shown: every showing makes its own.
        ui::CreateSysInfoForm(&form);
        ui::TXMLVariabelForm viewer;
        form.setVariableViewer(&viewer);
        // The preview holds the printer set-up dialog, so it exists before anything prints.
        ui::CreatePrintForm();
        form.show();
        status = app.exec();
        // Interactively too: a session whose last merge failed did not do what it was asked.
        if (status == 0 && (form.batchFailed() || form.lastMergeFailed()))
            status = 1;
        ui::DestroyPrintForm();
    }
    printing::StopUnit();
    QStringList failures;
    if (!runtime::StopSharedUnits(&failures) && batch) {
        for (const QString& failure : std::as_const(failures))
            platform::WriteError(QStringLiteral("FEIL: ") + failure);
        status = std::max(status, 1);
    }
    platform::MessageBox().set(nullptr);
    platform::Cursor().set(nullptr);
    ui::EveryObjectSummaryBox().set(nullptr);
    ui::RemoveQtTranslation();
    return status;
}

} // namespace

extern "C" Q_DECL_EXPORT const char* samflyt_window_interface() {
    return samflyt::kWindowModuleInterface;
}

extern "C" Q_DECL_EXPORT int samflyt_window_main(int argc, char** argv,
                                                 const runtime::StartOptions* options) {
    return runWithWindows(argc, argv, *options);
}
