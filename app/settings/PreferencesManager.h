#pragma once
// The user's settings: registered defaults, typed reads, change notification, and the scan
// configuration built from them.

#include "Config/LanternmothConfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanternmoth {

namespace SettingsKey {
inline const QString showOnboardingOnLaunch = QStringLiteral("showOnboardingOnLaunch");
inline const QString defaultMaxDepth = QStringLiteral("defaultMaxDepth");
inline const QString defaultExportFormat = QStringLiteral("defaultExportFormat");
inline const QString edgeOpacity = QStringLiteral("edgeOpacity");
inline const QString graphNodeSize = QStringLiteral("graphNodeSize");
inline const QString colorScheme = QStringLiteral("colorScheme");
inline const QString globalExcludePatternsJSON = QStringLiteral("globalExcludePatternsJSON");
inline const QString enabledLanguageIdsJSON = QStringLiteral("enabledLanguageIdsJSON");
inline const QString preferencesSelectedTab = QStringLiteral("preferencesSelectedTab");
inline const QString hasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
inline const QString recentProjects = QStringLiteral("recentProjects");
} // namespace SettingsKey

/// QSettings sends no change signals; every write through PreferencesManager announces itself
/// here so that views reading a key can follow it live.
class SettingsNotifier : public QObject {
    Q_OBJECT
signals:
    void changed(const QString& key);
};

namespace PreferencesManager {

inline constexpr double defaultEdgeOpacity = 0.55;
/// The range "edgeOpacity" is drawn in, and the range its slider offers.
inline constexpr double lowestEdgeOpacity = 0.3;
inline constexpr double highestEdgeOpacity = 1.0;

/// Fills the in-memory table of defaults; stores nothing.
void registerDefaults();

/// The stored value, else the registered default, else an invalid QVariant.
QVariant value(const QString& key);
/// True only when the settings file holds the key.
bool isStored(const QString& key);
void setValue(const QString& key, const QVariant& value);
void remove(const QString& key);
SettingsNotifier& notifier();

/// A stored "true"/"false" (QSettings gives both back as text) or a real flag; anything else,
/// or nothing, gives `fallback`.
bool flag(const QString& key, bool fallback);
/// The stored or registered text of a key.
QString text(const QString& key);
/// "edgeOpacity" as stored, unclamped; the default when it is not a finite number.
double storedEdgeOpacity();
/// `storedEdgeOpacity()` brought into the drawn range.
double edgeOpacity();
/// An "edgeOpacity" as stored brought into the drawn range; the default when it is not a
/// finite number (std::clamp passes NaN through, and a NaN opacity draws nothing).
double clampedEdgeOpacity(double stored);

std::vector<std::string> globalExcludePatterns();
/// The stored ids that name a language scans can read; absent means every language, and so
/// does a list that names none of them.
std::optional<std::vector<std::string>> enabledLanguageIds();
LanternmothConfig globalConfig();
/// A project file's language list, too, keeps only the ids of known languages.
LanternmothConfig mergedConfig(const QString& projectRoot);
/// The integer under "defaultMaxDepth"; 0 when there is none or it is not a whole number.
std::int64_t defaultMaxDepth();

/// A compact JSON array of strings.
QByteArray encodeJSON(const std::vector<std::string>& texts);
/// The string elements of a JSON array, in order; nothing for no data, bad JSON or a
/// top level that is not an array.
std::optional<std::vector<std::string>> decodeJSONArray(const std::optional<QByteArray>& data);

} // namespace PreferencesManager
} // namespace lanternmoth
