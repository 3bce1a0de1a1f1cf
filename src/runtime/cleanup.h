#pragma once

#include <QString>

// Emptying of temporary folders at start. Every folder is guarded by a test of its real path, a
// symbolic link is removed as a link, a mount point is left as it is and no file's mode is
// changed: nothing outside the cleaned folder is ever touched.
namespace runtime {

void CleanTemporaryFiles(bool includeSystemFolders);
// Whether a folder, given by its real path with a trailing separator, may be emptied at all: a
// short path may be a root.
bool MayClearFolder(const QString& realFolder);
void ClearFolder(const QString& path);
void DeleteFolderTree(const QString& folder, const QString& keep);

} // namespace runtime
