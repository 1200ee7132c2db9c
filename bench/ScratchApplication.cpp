/*
 * Points the user's native Qt settings into the scratch folder before registering the preference
 * defaults, so registration already sees the new location.
 */
#include "ScratchApplication.h"

#include "settings/PreferencesManager.h"

#include <QSettings>

namespace lanternmoth::bench {

ScratchApplication::ScratchApplication() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((dataHome_.path() / "config").string()));
    PreferencesManager::registerDefaults();
}

} // namespace lanternmoth::bench
