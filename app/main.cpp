// Lanternmoth: shows what a change to one function would touch.

#include "support/AddressSpaceLimit.h"
#include "window/ContentView.h"
#include "window/LanternmothApp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // This runs before any Qt object exists, so a failure can be reported on stderr without a
    // display.
    if (const std::optional<std::string> tooSmall = lanternmoth::fitToAddressSpaceLimit()) {
        std::fprintf(stderr, "%s\n", tooSmall->c_str());
        return 1;
    }
    QApplication application(argc, argv);
    // The names come before the app object because a default QSettings uses them to find its
    // storage.
    QApplication::setOrganizationName(QStringLiteral("Lanternmoth"));
    QApplication::setApplicationName(QStringLiteral("Lanternmoth"));
    lanternmoth::LanternmothApp app(QApplication::applicationDirPath());
    app.window().show();
    return QApplication::exec();
}
