#include "updater.h"

#include "common/felles.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "settings/environment.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "textfiles/textfil.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace kt_reg {
namespace {

const QString kUpdater = u"oppdater.exe"_s;
const QString kShortcutSection = u"InternetShortcut"_s;

// Linux paths bring their own leading slash, so "file://" + "/usr/..." reads "file:///usr/...".
QString fileUrl(const QString& path) {
    return (path.startsWith(u'/') ? u"file://"_s : u"file:///"_s) + path;
}

// One key written through to the disk at once; the file's other sections and keys stay.
bool writeThrough(const QString& file, const QString& key, const QString& value) {
    IniFile ini;
    if (!ini.load(file))
        return false; // unreadable: saving now would throw its content away
    ini.setValue(kShortcutSection, key, value);
    return ini.save(file);
}

} // namespace

void StartUpdater() {
    QString folder = morvikanpath(u"bin"_s);
    if (!platform::FileExists(folder + kUpdater))
        folder = ProgramFolder();
    const QString program = platform::ProgramFilePath();
    textfil::LogMessage(u"Starter oppdatering av programmet..."_s);
    felles::ShellOpen(folder + kUpdater, program, folder);
    textfil::LogMessage(u"Avslutter "_s + program + u" for å oppdatere i fra internett."_s);
    // The updater replaces this program's file, so the program ends whether it started or not.
    platform::RequestQuit();
}

void CreateDesktopShortcut() {
    const QString program = platform::ProgramFilePath();
    const QString file = DesktopFolder() + QFileInfo(program).fileName() + u".URL"_s;
    const std::pair<QString, QString> keys[] = {
        {u"URL"_s, fileUrl(program)},
        {u"IconIndex"_s, u"0"_s},
        {u"IconFile"_s, program},
    };
    for (const auto& [key, value] : keys) {
        if (!writeThrough(file, key, value)) {
            platform::ShowMessage(u"Unable to write to "_s + file);
            return;
        }
    }
}

} // namespace kt_reg
