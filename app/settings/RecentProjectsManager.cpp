#include "settings/RecentProjectsManager.h"

#include "settings/PreferencesManager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace lanternmoth::RecentProjectsManager {
namespace {

constexpr qsizetype maxRecents = 10;

/// The stored list cut to the ten that are kept: a settings file written elsewhere may hold
/// any number, and everything that shows the list builds a widget or menu entry per path.
QStringList storedList() {
    if (!PreferencesManager::isStored(SettingsKey::recentProjects))
        return {};
    const QVariant v = PreferencesManager::value(SettingsKey::recentProjects);
    // QSettings gives a one-entry list back as a plain text.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().first(std::min(v.toStringList().size(), maxRecents));
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList items = v.toList();
        QStringList texts;
        for (const QVariant& item : items.first(std::min(items.size(), maxRecents))) {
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
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void addRecent(const QString& folderPath) {
    const QString path = standardizedPath(folderPath);
    if (path.isEmpty())
        return;
    const QString normalized = path.normalized(QString::NormalizationForm_C);
    const QStringList stored = storedList();
    QStringList list = stored;
    list.removeIf([&](const QString& entry) { return entry.normalized(QString::NormalizationForm_C) == normalized; });
    list.prepend(path);
    if (list.size() > maxRecents)
        list.resize(maxRecents);
    // Every scan adds its folder, and a re-scan of the newest one changes nothing: writing the
    // settings file anyway waits for the disk on the GUI thread (tens of milliseconds at times).
    if (list == stored)
        return;
    PreferencesManager::setValue(SettingsKey::recentProjects, list);
}

QStringList getRecents() { return storedList(); }

void clearRecents() { PreferencesManager::remove(SettingsKey::recentProjects); }

} // namespace lanternmoth::RecentProjectsManager
