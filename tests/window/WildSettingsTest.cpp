// Settings files holding far more than the settings window ever writes: the main window and
// the settings window still open and answer. How long each takes to open is printed for the
// record, never asserted.

#include "AppTestSupport.h"
#include "window/ContentView.h"
#include "settings/ExcludePatternDelegate.h"
#include "window/LanternmothApp.h"
#include "settings/PreferencesManager.h"
#include "settings/PreferencesView.h"
#include "store/ProjectStore.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr int wildCount = 100'000;

// SetUp only resets the settings and does not start the application: a test first stores its
// oversized values and then calls start(), so the application meets them while it comes up.
class WildSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearSettings();
        PreferencesManager::setValue(SettingsKey::hasCompletedOnboarding, true);
    }
    /// Starts the application and waits until its window is on screen; gives the time taken.
    qint64 start() {
        QElapsedTimer timer;
        timer.start();
        app = std::make_unique<LanternmothApp>(QString::fromStdString(resources.path()));
        app->window().show();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void;
        // after a failure here start() still gives a time.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        QCoreApplication::processEvents();
        return timer.elapsed();
    }
    static void report(const char* what, qint64 ms) { std::cout << "[measured] " << what << ": " << ms << " ms\n"; }

    TempDir resources;
    // Declared after `resources`, so it is destroyed first, while the temporary directory whose
    // path it was given still exists.
    std::unique_ptr<LanternmothApp> app;
};

TEST_F(WildSettingsTest, AHundredThousandRecentsOpenTheWindowWithTheTenNewest) {
    QStringList recents;
    for (int i = 0; i < wildCount; ++i)
        recents << QStringLiteral("/recent/project-%1").arg(i);
    {
        QSettings settings;
        settings.setValue(SettingsKey::recentProjects, recents);
    }
    report("window open with 100,000 recents", start());

    // The front of the stored list counts as the newest: project-0 to project-9 are expected, in
    // that order.
    EXPECT_EQ(app->store().recentProjects(), recents.first(10));
    int chips = 0;
    // Adds one for a button whose tooltip begins with the path of the made-up recents, so the
    // window's other buttons stay out of the count.
    for (auto* button : app->window().findChildren<QAbstractButton*>())
        chips += button->toolTip().startsWith(QLatin1String("/recent/"));
    EXPECT_EQ(chips, 10);
    QMenu* openRecent = nullptr;
    for (QMenu* menu : app->window().menuBar()->findChildren<QMenu*>())
        if (menu->title() == QLatin1String("Open Recent"))
            openRecent = menu;
    ASSERT_NE(openRecent, nullptr);
    EXPECT_EQ(openRecent->actions().size(), 12) << "ten projects, a separator and \"Clear Recent Projects\"";
}

TEST_F(WildSettingsTest, AHundredThousandExcludePatternsShowInAListThatStaysQuick) {
    std::vector<std::string> patterns;
    for (int i = 0; i < wildCount; ++i)
        patterns.push_back("generated/" + std::to_string(100'000 + i) + "/**");
    PreferencesManager::setValue(SettingsKey::globalExcludePatternsJSON, PreferencesManager::encodeJSON(patterns));
    PreferencesManager::setValue(SettingsKey::preferencesSelectedTab, QStringLiteral("scanning"));
    start();

    QElapsedTimer timer;
    timer.start();
    app->showSettingsWindow();
    // Far longer than the default ten seconds, so that a slow opening is still measured and
    // reported instead of failing the test.
    auto* settings = waitForWindow<PreferencesView>(60s);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    QCoreApplication::processEvents();
    report("settings window open with 100,000 exclude patterns", timer.elapsed());

    auto* list = settings->findChild<QListView*>(QStringLiteral("excludePatterns"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), wildCount);
    EXPECT_LT(settings->findChildren<QWidget*>().size(), 200) << "no widget per pattern";

    // Scrolled halfway down, the trash mark of a row removes that row's pattern and the list
    // stays where it was.
    const int middle = wildCount / 2;
    list->scrollTo(list->model()->index(middle, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const QRect row = list->visualRect(list->model()->index(middle, 0));
    // The click below is aimed with this rectangle, so the row has to lie wholly inside the
    // viewport for the point to hit it.
    ASSERT_TRUE(list->viewport()->rect().contains(row));
    const int scrolled = list->verticalScrollBar()->value();
    timer.restart();
    // Rows have no widgets of their own, so the viewport gets the click, at the spot the delegate
    // works out from the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, ExcludePatternDelegate::trashRect(row).center());
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == wildCount - 1; }));
    report("removing one of 100,000 exclude patterns", timer.elapsed());
    // Read back from the settings and not from the list's model, which shows that the removal was
    // stored as well as displayed.
    const auto stored = PreferencesManager::globalExcludePatterns();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(wildCount - 1));
    EXPECT_EQ(stored[middle], "generated/" + std::to_string(100'000 + middle + 1) + "/**");
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
}

} // namespace
} // namespace lanternmoth
