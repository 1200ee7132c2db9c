#pragma once
// The recently scanned project folders, newest first, kept in the user's settings.

#include <QString>
#include <QStringList>

namespace lanternmoth::RecentProjectsManager {

/// Records the folder's standardized path at the front, without duplicates, keeping ten.
void addRecent(const QString& folderPath);
/// The recorded folders, newest first; nothing checks that they still exist.
QStringList getRecents();
/// Removes the settings key.
void clearRecents();

/// Absolute, "." and ".." resolved, repeated "/" collapsed, no trailing "/"; links untouched.
QString standardizedPath(const QString& path);

} // namespace lanternmoth::RecentProjectsManager
