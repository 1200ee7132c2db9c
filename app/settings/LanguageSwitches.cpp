/*
 * Translates between the stored list of language ids and on/off switches. Every question is
 * answered from the settings afresh, so a change made elsewhere shows at the next call.
 */
#include "settings/LanguageSwitches.h"

#include "settings/PreferencesManager.h"

#include <algorithm>
#include <set>

namespace lanternmoth::LanguageSwitches {

const std::vector<Switch>& all() {
    static const std::vector<Switch> switches{
        {"js-family", QStringLiteral("JS/TS (TS/TSX/JS/JSX)")},
        {"python", QStringLiteral("Python (.py)")},
    };
    return switches;
}

std::vector<std::string> enabledIds() {
    if (auto stored = PreferencesManager::enabledLanguageIds())
        return *stored;
    std::vector<std::string> every;
    for (const Switch& s : all())
        every.push_back(s.id);
    return every;
}

bool isOn(const std::string& id) {
    const std::vector<std::string> ids = enabledIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool canTurnOff(const std::string& id) {
    // Counts switches, not stored ids, so an enabled id that has no switch does not allow the last
    // visible one to be turned off.
    const auto on = std::count_if(all().begin(), all().end(), [](const Switch& s) { return isOn(s.id); });
    return isOn(id) && on > 1;
}

void setOn(const std::string& id, bool on) {
    if (!on && !canTurnOff(id))
        return;
    // Starting from the ids in effect matters when no usable list is stored: turning "python" off
    // then stores "js-family" alone.
    const std::vector<std::string> current = enabledIds();
    std::set<std::string> next(current.begin(), current.end());
    if (on)
        next.insert(id);
    else
        next.erase(id);
    PreferencesManager::setValue(SettingsKey::enabledLanguageIdsJSON,
                                 PreferencesManager::encodeJSON({next.begin(), next.end()}));
}

} // namespace lanternmoth::LanguageSwitches
