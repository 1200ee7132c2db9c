/*
 * Reads and writes the application's settings through QSettings, with an in-memory table of
 * defaults for keys that are not stored. Typed readers go through value() and fall back when the
 * content does not fit, and lists are kept as JSON bytes. Each write or removal announces its key
 * through one shared notifier. On top of this, globalConfig builds a scan configuration and
 * mergedConfig lays a project's own configuration over it. The defaults apply only once
 * registerDefaults has run.
 */
#include "settings/PreferencesManager.h"

#include "SymbolScanner.h"

#include <QSettings>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace lanternmoth::PreferencesManager {
namespace {

const std::vector<std::string> builtInExcludePatterns{"**/node_modules/**", "**/.git/**", "**/__pycache__/**"};

std::map<QString, QVariant>& registeredDefaults() {
    static std::map<QString, QVariant> defaults;
    return defaults;
}

/// Ids no plugin has would otherwise leave a scan with no plugin at all: "ready", and empty.
std::vector<std::string> knownLanguagesOnly(std::vector<std::string> ids) {
    // Built on the first call and kept, so the plugins are created just once to ask for their ids.
    static const std::vector<std::string> known = [] {
        std::vector<std::string> known;
        for (const auto& plugin : SymbolScanner::withDefaultPlugins().plugins)
            known.push_back(plugin->id());
        return known;
    }();
    std::erase_if(ids, [](const std::string& id) { return std::find(known.begin(), known.end(), id) == known.end(); });
    return ids;
}

std::optional<QByteArray> storedData(const QString& key) {
    const QVariant v = value(key);
    // Checks the type instead of converting, because Qt would turn text or a number into bytes as
    // well. Such a value counts as no data.
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

} // namespace

void registerDefaults() {
    // The defaults stay in memory and are not written to the settings, so isStored remains false
    // for a key that has only a default.
    registeredDefaults() = {
        {SettingsKey::showOnboardingOnLaunch, true},
        {SettingsKey::defaultMaxDepth, 3},
        {SettingsKey::defaultExportFormat, QStringLiteral("json")},
        {SettingsKey::edgeOpacity, defaultEdgeOpacity},
        {SettingsKey::graphNodeSize, QStringLiteral("medium")},
        {SettingsKey::colorScheme, QStringLiteral("system")},
        {SettingsKey::globalExcludePatternsJSON, encodeJSON(builtInExcludePatterns)},
        {SettingsKey::enabledLanguageIdsJSON, encodeJSON({"js-family", "python"})},
        {SettingsKey::preferencesSelectedTab, QStringLiteral("general")},
    };
}

QVariant value(const QString& key) {
    QSettings settings;
    // A stored value wins over the default even when its type is wrong; dealing with that is left
    // to the typed readers.
    if (settings.contains(key))
        return settings.value(key);
    const auto& defaults = registeredDefaults();
    const auto it = defaults.find(key);
    return it == defaults.end() ? QVariant() : it->second;
}

bool isStored(const QString& key) { return QSettings().contains(key); }

void setValue(const QString& key, const QVariant& v) {
    {
        // The inner block ends the QSettings object before the signal goes out, so a listener that
        // reads the key gets the new value.
        QSettings settings;
        settings.setValue(key, v);
    }
    emit notifier().changed(key);
}

void remove(const QString& key) {
    {
        QSettings settings;
        // Once the stored value is gone, listeners that read the key get the registered default,
        // if there is one.
        settings.remove(key);
    }
    emit notifier().changed(key);
}

SettingsNotifier& notifier() {
    static SettingsNotifier instance;
    return instance;
}

bool flag(const QString& key, bool fallback) {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Settings kept in a text format can return a boolean as a string. Only the exact lower-case
    // words count; "TRUE" or a number gives the fallback.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return fallback;
}

QString text(const QString& key) { return value(key).toString(); }

double storedEdgeOpacity() {
    bool ok = false;
    const double v = value(SettingsKey::edgeOpacity).toDouble(&ok);
    // A settings file may say "nan" or "inf", which read as numbers; either would hide every edge.
    return ok && std::isfinite(v) ? v : defaultEdgeOpacity;
}

double edgeOpacity() { return clampedEdgeOpacity(storedEdgeOpacity()); }

double clampedEdgeOpacity(double stored) {
    // The finite check has to come first: clamping would let NaN through, since it compares false
    // with both limits, and would turn infinity into a limit instead of the default.
    return std::isfinite(stored) ? std::clamp(stored, lowestEdgeOpacity, highestEdgeOpacity) : defaultEdgeOpacity;
}

std::vector<std::string> globalExcludePatterns() {
    // A readable but empty array counts as a choice and excludes nothing; the built-in patterns
    // return only when no array can be read.
    if (auto decoded = decodeJSONArray(storedData(SettingsKey::globalExcludePatternsJSON)))
        return *decoded;
    return builtInExcludePatterns;
}

std::optional<std::vector<std::string>> enabledLanguageIds() {
    auto decoded = decodeJSONArray(storedData(SettingsKey::enabledLanguageIdsJSON));
    if (!decoded)
        return std::nullopt;
    std::vector<std::string> known = knownLanguagesOnly(std::move(*decoded));
    // A list with no known id left is reported as none, the same as an unreadable one.
    if (known.empty())
        return std::nullopt;
    return known;
}

std::int64_t defaultMaxDepth() {
    bool ok = false;
    const qlonglong depth = value(SettingsKey::defaultMaxDepth).toLongLong(&ok);
    // Zero stands for an unreadable depth, which globalConfig replaces.
    return ok ? depth : 0;
}

LanternmothConfig globalConfig() {
    LanternmothConfig config;
    config.exclude = globalExcludePatterns();
    const std::int64_t depth = defaultMaxDepth();
    // An unreadable depth and a stored 0 both become 3; any other number goes to the clamp as it
    // is.
    config.maxDepth = LanternmothConfig::clampedMaxDepth(depth == 0 ? 3 : depth);
    config.enabledLanguages = enabledLanguageIds();
    return config;
}

LanternmothConfig mergedConfig(const QString& projectRoot) {
    LanternmothConfig config = globalConfig();
    const auto project = LanternmothConfig::loadIfPresent(projectRoot.toStdString());
    if (!project)
        return config;
    // The project's patterns replace the global ones and are not added to them. An empty project
    // list leaves the global ones in force.
    if (!project->exclude.empty())
        config.exclude = project->exclude;
    // Unlike the patterns, the depth is taken over whenever a project configuration was loaded.
    config.maxDepth = LanternmothConfig::clampedMaxDepth(project->maxDepth);
    if (project->enabledLanguages)
        config.enabledLanguages = knownLanguagesOnly(*project->enabledLanguages);
    return config;
}

QByteArray encodeJSON(const std::vector<std::string>& texts) {
    // Dumping throws on text that is not valid UTF-8. The empty bytes returned then are not a JSON
    // array, so decodeJSONArray reads them back as no list.
    try {
        const std::string bytes = nlohmann::json(texts).dump();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::optional<std::vector<std::string>> decodeJSONArray(const std::optional<QByteArray>& data) {
    if (!data)
        return std::nullopt;
    // The last argument turns exceptions off: malformed input gives a discarded value, which fails
    // the array test below.
    const nlohmann::json parsed = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    // Elements that are not strings are skipped without rejecting the rest, so ["a", 1, "b"] gives
    // "a" and "b".
    for (const auto& element : parsed)
        if (element.is_string())
            texts.push_back(element.get<std::string>());
    return texts;
}

} // namespace lanternmoth::PreferencesManager
