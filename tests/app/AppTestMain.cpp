// The main of the application test programs: one QApplication per process (offscreen unless the
// environment asks for a real display), its settings and data in a scratch home.

#include "app/AppTestSupport.h"
#include "settings/PreferencesManager.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

/// The defaults every read of a setting sees, as in the application.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { lanternmoth::PreferencesManager::registerDefaults(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // One scratch home for the whole process, set before Qt reads any of it.
    static lanternmoth::testing::ScopedTestHome home;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lanternmoth"));
    QCoreApplication::setApplicationName(QStringLiteral("Lanternmoth"));
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);
    return RUN_ALL_TESTS();
}
