/*
 * Compares the calling thread with the application object's own; having no application object
 * stops the program too.
 */
#include "support/GuiThread.h"

#include <QCoreApplication>
#include <QThread>

namespace lanternmoth {

void assertGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread())
        qFatal("A background result was applied off the GUI thread");
}

} // namespace lanternmoth
