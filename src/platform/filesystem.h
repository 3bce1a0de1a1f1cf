#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Folder listing and removal for the clean-up, which must never follow a symbolic link. Paths
// are the system's own bytes, so that a name that is no valid UTF-8 (copied from an old share,
// say) can still be removed.
namespace platform {

struct FolderEntry {
    QString name;          // for people to read
    QByteArray nativeName; // for the system
    bool isFolder = false; // a real folder; a link to one is not
    bool readOnly = false;
};

// Every entry but "." and "..", in the order the system lists them.
QList<FolderEntry> ListFolder(const QByteArray& folder);

bool RemoveFile(const QByteArray& path);   // a link is removed as a link
bool RemoveFolder(const QByteArray& path); // an empty folder
void MakeWritable(const QByteArray& path);

// Writes bytes to path through a temporary file in the same folder that replaces the old file
// only when every byte was written: a killed program or a full disk leaves the old file as it
// was. The old file's permission bits are kept. False, with the reason in *error, when it could
// not.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Tests make chosen removals fail, as a file held open elsewhere would on Windows.
using RemovalRefusal = std::function<bool(const QString& path)>;
void SetRemovalRefusal(RemovalRefusal refuse);

// The mouse pointer while the program is busy; the windowed program shows it, the rest ignore it.
void ShowBusyCursor();
void ShowDefaultCursor();
using CursorSink = std::function<void(bool busy)>;
void SetCursorSink(CursorSink sink);

} // namespace platform
