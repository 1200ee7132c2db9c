/*
 * Test helpers over process-wide state: the settings and the Qt event loop, so a QApplication with
 * its organization and application names must exist first.
 */
#include "app/AppTestSupport.h"

#include "settings/PreferencesManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>


namespace lanternmoth::testing {

void clearSettings() {
    QSettings settings;
    settings.clear();
    settings.sync();
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one met during the last slice of events still
    // counts, even past the timeout.
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void spinEventLoop(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void writePythonFiles(const fs::path& root, int count) {
    // Integer division puts 500 files in each folder: m499.py lands in pkg0, m500.py in pkg1.
    for (int i = 0; i < count; ++i)
        writeFile(root / ("pkg" + std::to_string(i / 500)) / ("m" + std::to_string(i) + ".py"),
                  "def f" + std::to_string(i) + "():\n    return 1\n");
}

} // namespace lanternmoth::testing
