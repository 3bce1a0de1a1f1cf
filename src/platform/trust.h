#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// What another user could have changed is never relied upon. One rule decides it for every link
// the program follows, every folder of its own it writes in, a settings file it finds in the
// working folder and the lock files beside its settings and log:
// - trusted is what belongs to the running user or to root;
// - a folder is trusted when it is, and not every user may write it unless it is sticky (a folder
//   shared with a group is fine);
// - in a sticky folder that every user may write, each name is protected for its owner only: a
//   file there is used only when it is trusted itself, as the kernel's protected_regular has it;
// - a link is followed only when it is trusted, wherever it lies (its own mode says nothing).
// The program's own tree (the family's folder below the application-data folder) is written only
// where every folder from its top down is trusted: root running with another user's HOME would
// otherwise write wherever that user's folders and links lead.
namespace platform {

bool OwnedByUs(uid_t owner);
bool TrustedFolder(const struct stat& folder);
// Sticky and writable by every user, such as /tmp.
bool SharedFolder(const struct stat& folder);
bool MayFollowLink(const struct stat& link);
// A file of that folder, to be written or read as the program's own.
bool MayUseFile(const struct stat& file, const struct stat& folder);

// The top of the program's own tree, "$APPDATA/Morvikan", as a native path.
QByteArray GuardedTree();

// A refusal by the rule is a Failure with errno EACCES (as the kernel's own refusals), the name
// of the link, folder or file it refused, and one of these operations saying which rule it was.
inline constexpr char kRefusedLink[] = "follow link";
inline constexpr char kRefusedLinkInShared[] = "follow link in shared folder";
inline constexpr char kRefusedOpenFolder[] = "use folder every user writes";
inline constexpr char kRefusedForeignFolder[] = "use folder of another user";
inline constexpr char kRefusedFile[] = "use file of another user";
inline constexpr char kRefusedFileInShared[] = "use file of another user in shared folder";

Failure LinkRefusal(const QByteArray& link, bool inSharedFolder);
Failure FolderRefusal(const QByteArray& folder, const struct stat& info);
Failure FileRefusal(const QByteArray& file, bool inSharedFolder);
bool IsRefusal(const Failure& failure);
bool IsLinkRefusal(const Failure& failure);
// Why, for people, naming the link, folder or file; empty when the failure is no refusal.
QString RefusalText(const Failure& failure);

// Why a file could not be written at name by the rule, naming the link or folder on its way;
// empty when the rule allows it (whether the write itself would succeed is another matter).
QString WriteRefusal(const QString& name);
// Why the file at name may not be taken as the program's own settings: the file, a link on its
// way or a folder from its own folder down fails the rule; empty when it may.
QString UseRefusal(const QString& name);

} // namespace platform
