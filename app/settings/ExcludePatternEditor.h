#pragma once
// Edits the global exclude patterns in the settings. Every edit starts from the patterns scans
// use now, so a first edit of an unreadable stored list keeps the built-in patterns instead of
// silently dropping them, and stores a duplicate-free list in ascending order.

#include <QString>

#include <string>
#include <vector>

namespace lanternmoth::ExcludePatternEditor {

/// The patterns scans use, in ascending order.
std::vector<std::string> patterns();
/// `typed` without white space and line breaks at either end.
QString trimmed(const QString& typed);
/// Adds the trimmed `typed`; a blank text changes nothing and gives false.
bool add(const QString& typed);
/// Removing a pattern that is not listed stores the same list again.
void remove(const std::string& pattern);

} // namespace lanternmoth::ExcludePatternEditor
