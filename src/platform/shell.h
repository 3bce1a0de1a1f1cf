#pragma once

#include <QString>

// What the desktop does with a file, folder or address it is handed. Never through a shell: a
// program and its arguments reach the system as they are, so no character in a name can change
// what runs.
namespace platform {

// A document (a file, folder or web address) opens in the desktop's program for it, whatever its
// permission bits say; only a program by intent is started itself, with the parameter text as
// one argument and the given working folder. The Windows viewers "notepad.exe" and
// "explorer.exe" stand for the desktop's own program for the file or folder they are given.
enum class ShellTarget { Document, Program };
void ShellExecute(const QString& target, const QString& parameters, const QString& folder,
                  ShellTarget kind);

} // namespace platform
