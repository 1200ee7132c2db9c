#pragma once
// The settings window's language switches over "enabledLanguageIdsJSON". They show what scans
// use: an empty or unreadable stored list means every language, so both show on. The last
// switch that is on cannot be turned off, since an empty list would mean every language again.

#include <QString>

#include <string>
#include <vector>

namespace lanternmoth::LanguageSwitches {

struct Switch {
    std::string id;
    QString name;
};
/// The switches in the window's order.
const std::vector<Switch>& all();

/// The plugin ids scans use.
std::vector<std::string> enabledIds();
bool isOn(const std::string& id);
/// False for a switch that is off or is the only one on.
bool canTurnOff(const std::string& id);
/// Stores the enabled ids with `id` added or removed, in ascending order; turning off the
/// last switch that is on changes nothing.
void setOn(const std::string& id, bool on);

} // namespace lanternmoth::LanguageSwitches
