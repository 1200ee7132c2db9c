/*
 * Each edit reads the patterns in force, changes them in a set and writes the whole list back, so
 * nothing is remembered between calls.
 */
#include "settings/ExcludePatternEditor.h"

#include "settings/PreferencesManager.h"

#include <algorithm>
#include <set>

namespace lanternmoth::ExcludePatternEditor {
namespace {

void store(const std::set<std::string>& patterns) {
    // The set supplies both the ascending order and the absence of duplicates in what is stored.
    PreferencesManager::setValue(SettingsKey::globalExcludePatternsJSON,
                                 PreferencesManager::encodeJSON({patterns.begin(), patterns.end()}));
}

} // namespace

std::vector<std::string> patterns() {
    std::vector<std::string> list = PreferencesManager::globalExcludePatterns();
    std::sort(list.begin(), list.end());
    return list;
}

QString trimmed(const QString& typed) { return typed.trimmed(); }

bool add(const QString& typed) {
    const QString pattern = trimmed(typed);
    if (pattern.isEmpty())
        return false;
    const std::vector<std::string> current = patterns();
    std::set<std::string> next(current.begin(), current.end());
    // Adding a pattern that is already listed leaves the set as it is, yet the list is still
    // stored and the result is true.
    next.insert(pattern.toStdString());
    store(next);
    return true;
}

void remove(const std::string& pattern) {
    const std::vector<std::string> current = patterns();
    std::set<std::string> next(current.begin(), current.end());
    next.erase(pattern);
    store(next);
}

} // namespace lanternmoth::ExcludePatternEditor
