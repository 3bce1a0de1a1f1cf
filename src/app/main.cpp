#include "app/headlessbatch.h"
#include "app/sharedunits.h"
#include "merge/flettunit.h"
#include "merge/switches.h"
#include "merge/xmlvar.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "printing/utskrift.h"
#include "ui/printform.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

const char kApplicationTitle[] = "Morvikan Samflyt";

QStringList argumentList(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    args[0] = platform::ProgramFilePath();
    return args;
}

void showCursor(bool busy) {
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Back to the default pointer, not to whatever was shown before.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void printError(const QString& text) {
    std::fprintf(stderr, "FEIL: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void showMessageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("FEIL"), text, QMessageBox::Ok);
    box.exec();
}

int runWithWindows(int argc, char* argv[], bool batch) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kApplicationTitle));
    // The forms were drawn for a small sans-serif at 8 points; menus and boxes follow them.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    // A batch run tells its caller what went wrong, also when somebody clicks the box away.
    platform::SetMessageSink([batch](const QString& text) {
        if (batch)
            printError(text);
        showMessageBox(text);
    });
    platform::SetCursorSink(showCursor);
    QString error;
    if (!StartSharedUnits(&error)) {
        platform::ShowMessage(error);
        return 3;
    }
    // Printing starts last of the shared units and only with windows: a batch run never prints.
    utskrift::StartUnit();
    int status = 0;
    {
        TFletteForm form;
        // The system information dialog is created fresh each time it is shown.
        TXMLVariabelForm viewer;
        form.setVariableViewer(&viewer);
        // The preview holds the printer set-up dialog, so it exists before anything prints.
        CreatePrintForm();
        form.show();
        status = app.exec();
        if (status == 0 && form.batchFailed())
            status = 1;
        DestroyPrintForm();
    }
    utskrift::StopUnit();
    StopSharedUnits();
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    platform::SetCommandLine(argumentList(argc, argv));
    const bool batch = ScanMergeSwitches(platform::CommandLine()).batmode;
    if (!platform::HasDisplay()) {
        if (batch) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QLatin1String(kApplicationTitle));
            return RunHeadlessBatch();
        }
        std::fprintf(stderr, "samflyt: ingen skjerm funnet (DISPLAY er ikke satt). "
                             "Bruk -b for å flette uten vindu: "
                             "samflyt -m MAL -d DATA -r RESULTAT -b\n");
        return 2;
    }
    return runWithWindows(argc, argv, batch);
}
