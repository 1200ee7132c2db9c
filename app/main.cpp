// Lanternmoth: shows what a change to one function would touch.

#include "window/ContentView.h"
#include "window/LanternmothApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lanternmoth"));
    QApplication::setApplicationName(QStringLiteral("Lanternmoth"));
    lanternmoth::LanternmothApp app(QApplication::applicationDirPath());
    app.window().show();
    return QApplication::exec();
}
