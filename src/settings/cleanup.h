#pragma once

#include <QString>

// Emptying of temporary folders at start. Every folder is guarded by a test of its path, and a
// symbolic link is removed as a link: nothing outside the cleaned folder is ever touched.
namespace kt_reg {

void CleanTemporaryFiles(bool includeSystemFolders);
void ClearFolder(const QString& path);
void DeleteFolderTree(const QString& folder, const QString& keep);

} // namespace kt_reg
