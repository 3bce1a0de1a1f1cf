#pragma once

#include "platform/seam.h"
#include "samflyt/core_export.h"

#include <QString>

#include <functional>

// What the desktop does with a file, folder or address it is handed. Never through a shell: a
// program and its arguments reach the system as they are, so no character in a name can change
// what runs.
namespace platform {

// A document (a file, folder or web address) opens in the desktop's program for it, whatever its
// permission bits say; only a program by intent is started itself, with the parameter text as
// one argument and the given working folder. The Windows viewers "notepad.exe" and
// "explorer.exe" stand for the desktop's own program for the file or folder they are given;
// without one they open nothing.
enum class ShellTarget { Document, Program };
// True when the hand-over started (or there was nothing to hand over).
bool ShellExecute(const QString& target, const QString& parameters, const QString& folder,
                  ShellTarget kind);

// Part of the family's common helpers: ShellExecute with the busy cursor shown meanwhile. Nothing
// is reported: what cannot be opened is ignored.
SAMFLYT_CORE_EXPORT void ShellOpen(const QString& target, const QString& parameters,
                                   const QString& folder, ShellTarget kind = ShellTarget::Document);

// ShellOpen for a command the user gave: false, and the user told why in a message box, when
// the desktop cannot open it (the file or folder is not there, no program is there to open it,
// or it did not start). An empty target opens nothing and says nothing.
SAMFLYT_CORE_EXPORT bool OpenForUser(const QString& target, const QString& parameters = {},
                                     const QString& folder = {},
                                     ShellTarget kind = ShellTarget::Document);

// One hand-over as the caller asked for it.
struct ShellRequest {
    QString target;
    QString parameters;
    QString folder;
    ShellTarget kind = ShellTarget::Document;
    bool operator==(const ShellRequest&) const = default;
};
// What takes the hand-overs; tests record them as asked for. Empty: the desktop, as above.
Seam<std::function<void(const ShellRequest&)>>& Shell();

} // namespace platform
