/*
 * Keeps the recently opened project folders in the settings, newest first and ten at most. Nothing
 * is cached: each call reads or writes the stored value, and addRecent rewrites the whole list.
 */
#include "RecentProjectsManager.h"

#include "PreferencesManager.h"

#include <QDir>
#include <QFileInfo>

namespace lanternmoth::RecentProjectsManager {
namespace {

constexpr qsizetype maxRecents = 10;

QStringList storedList() {
    if (!PreferencesManager::isStored(SettingsKey::recentProjects))
        return {};
    const QVariant v = PreferencesManager::value(SettingsKey::recentProjects);
    // QSettings gives a one-entry list back as a plain text.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList texts;
        for (const QVariant& item : v.toList()) {
            // One entry that is not text discards the whole list. The next addRecent then stores a
            // fresh one in its place.
            if (item.typeId() != QMetaType::QString)
                return {};
            texts.push_back(item.toString());
        }
        return texts;
    }
    return {};
}

} // namespace

QString standardizedPath(const QString& path) {
    if (path.isEmpty())
        return {};
    // Works on the text of the path, so "/a/b/../c/" becomes "/a/c" while symbolic links stay
    // unresolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void addRecent(const QString& folderPath) {
    const QString path = standardizedPath(folderPath);
    if (path.isEmpty())
        return;
    const QString normalized = path.normalized(QString::NormalizationForm_C);
    QStringList list = storedList();
    // An accented letter may be one code point or a letter plus a mark; normalizing makes both
    // match. Only the comparison uses this form, and the path is stored as given.
    list.removeIf([&](const QString& entry) { return entry.normalized(QString::NormalizationForm_C) == normalized; });
    list.prepend(path);
    if (list.size() > maxRecents)
        list.resize(maxRecents);
    PreferencesManager::setValue(SettingsKey::recentProjects, list);
}

QStringList getRecents() { return storedList(); }

void clearRecents() { PreferencesManager::remove(SettingsKey::recentProjects); }

} // namespace lanternmoth::RecentProjectsManager
