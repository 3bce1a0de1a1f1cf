#include "updater.h"

#include "platform/ansi.h"
#include "platform/environment.h"
#include "platform/fileio.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "settings/folders.h"
#include "textfiles/programlog.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace runtime {
namespace {

const QString kUpdater = u"oppdater.exe"_s;
const QString kShortcutSection = u"InternetShortcut"_s;

// Linux paths bring their own leading slash, so "file://" + "/usr/..." reads "file:///usr/...".
QString fileUrl(const QString& path) {
    return (path.startsWith(u'/') ? u"file://"_s : u"file:///"_s) + path;
}

bool sameName(QStringView a, QStringView b) {
    return a.trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

// Sets one key as the system's profile-string call does, in place: every other line of the file,
// comments and lines without "=" among them, stays as it was.
void setKey(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    const QString line = key + u'=' + value;
    qsizetype insertAt = -1; // after the last line of the section that is not empty
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView text = QStringView(lines[i]).trimmed();
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            if (insertAt >= 0)
                break; // the next section begins
            if (sameName(text.sliced(1, text.size() - 2), section))
                insertAt = i + 1;
            continue;
        }
        if (insertAt < 0)
            continue;
        if (const qsizetype eq = text.indexOf(u'='); eq >= 0 && sameName(text.first(eq), key)) {
            lines[i] = line;
            return;
        }
        if (!text.isEmpty())
            insertAt = i + 1;
    }
    if (insertAt < 0)
        lines << u'[' + section + u']' << line;
    else
        lines.insert(insertAt, line);
}

// One key written through to the disk at once. An unreadable or read-only file is not replaced.
bool writeThrough(const QString& file, const QString& key, const QString& value) {
    const platform::Result<QByteArray> read = platform::ReadWholeFile(file);
    if ((!read && !platform::MissingFile(read.failure())) ||
        (platform::FileExists(file) && platform::IsReadOnly(file)))
        return false;
    const QByteArray bytes = read ? *read : QByteArray();
    platform::TextEncoding encoding;
    QStringList lines = platform::splitLines(platform::decodeText(bytes, encoding));
    setKey(lines, kShortcutSection, key, value);
    const QString text = lines.join(u"\r\n"_s) + u"\r\n"_s;
    if (encoding == platform::TextEncoding::Ansi && !platform::isAnsiText(text))
        encoding = platform::TextEncoding::Utf8Bom; // a path the code page cannot hold
    return platform::WriteWholeFile(file, platform::encodeText(text, encoding)).ok();
}

} // namespace

void StartUpdater() {
    const QString bin = settings::morvikanpath(settings::folder::Bin);
    QString folder = bin;
    if (!platform::FileExists(folder + kUpdater))
        folder = settings::ProgramFolder();
    const QString program = platform::ProgramFilePath();
    // The program ends all the same; the user learns why nothing took its place.
    if (!platform::FileExists(folder + kUpdater)) {
        const QString where =
            bin == folder ? u" i "_s + folder : u", verken i "_s + bin + u" eller i "_s + folder;
        platform::ShowMessage(u"Finner ikke oppdateringsprogrammet "_s + kUpdater + where +
                              u". Programmet avsluttes uten å bli oppdatert."_s);
    }
    textfiles::LogMessage(u"Starter oppdatering av programmet..."_s);
    platform::ShellOpen(folder + kUpdater, program, folder, platform::ShellTarget::Program);
    textfiles::LogMessage(u"Avslutter "_s + program + u" for å oppdatere i fra internett."_s);
    // The updater replaces this program's file, so the program ends whether it started or not.
    platform::RequestQuit();
}

void CreateDesktopShortcut() {
    const QString program = platform::ProgramFilePath();
    const QString file = platform::DesktopFolder() + QFileInfo(program).fileName() + u".URL"_s;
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

} // namespace runtime
