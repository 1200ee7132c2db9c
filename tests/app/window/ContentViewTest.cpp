/*
 * Drives the whole main window against a real store and temporary folders, and checks that what is
 * on screen follows the store. Tests scan, drop, export or change a setting, then look up the
 * affected widgets among the window's children. Scans of real folders finish later, so tests wait
 * by running the event loop, while the start of a scan and a missing folder show at once. The
 * fixture begins with cleared settings and scripted dialogs; two table tests of pure functions
 * need no window.
 */
#include "app/AppTestSupport.h"
#include "window/ContentView.h"
#include "window/DropOverlayView.h"
#include "window/LanternmothApp.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "settings/RecentProjectsManager.h"
#include "window/ScanFailurePanel.h"
#include "window/ScanProgressPanel.h"
#include "app/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectStore::ScanState::Kind;

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(ProgressFiguresTest, Table) {
    // No progress reads as "working", and a total of 0 is shown as 1, which keeps the fraction
    // defined. A count beyond its total is capped: 12 of 10 shows as 10/10 with fraction 1.
    const struct {
        std::optional<ScanProgress> progress;
        const char* line;
        double fraction;
        const char* path;
    } cases[] = {
        {std::nullopt, "working  0/1", 0, ""},
        {ScanProgress{ScanPhase::discoveringFiles, 0, 1, std::string("Counting files\u2026")}, "discoveringFiles  0/1", 0,
         "Counting files\u2026"},
        {ScanProgress{ScanPhase::parsing, 0, 0, std::string()}, "parsing  0/1", 0, ""},
        {ScanProgress{ScanPhase::linking, 12, 10, std::nullopt}, "linking  10/10", 1, ""},
        {ScanProgress{ScanPhase::savingCache, 1, 4, std::string("a/b.py")}, "savingCache  1/4", 0.25, "a/b.py"},
    };
    for (const auto& c : cases) {
        const ProgressFigures f = progressFigures(c.progress);
        EXPECT_EQ(f.phaseLine.toStdString(), c.line);
        EXPECT_DOUBLE_EQ(f.fraction, c.fraction) << c.line;
        EXPECT_EQ(f.path.toStdString(), c.path) << c.line;
    }
}

TEST(DropOverlayViewTest, ChipColumnsAdaptToWidth) {
    // The result never drops below one column, even for width 0, which a view can have before its
    // first layout.
    const std::pair<int, int> cases[] = {{0, 1}, {139, 1}, {140, 1}, {288, 2}, {472, 3}, {520, 3}};
    for (auto [width, columns] : cases)
        EXPECT_EQ(DropOverlayView::chipColumns(width), columns) << width;
}

class ContentViewTest : public ::testing::Test {
protected:
    // The order matters: settings left by an earlier test go first, onboarding is marked done
    // before the app is built, and the scripted dialogs are in place before the window is shown.
    void SetUp() override {
        testing::clearSettings();
        PreferencesManager::setValue(SettingsKey::hasCompletedOnboarding, true);
        app = std::make_unique<LanternmothApp>(qpath(resources.path()));
        app->store().setDialogs(&dialogs);
        app->window().show();
        testing::spinEventLoop(20ms);
    }
    ProjectStore& store() { return app->store(); }
    // Gives the first match in the window's child tree, or null if there is none.
    template <typename T>
    T* find() {
        return app->window().findChild<T*>();
    }
    // True means only that indexing is over. A failed scan ends the wait too, so tests that need a
    // model check the kind or its effects.
    bool waitForEnd() {
        return testing::waitUntil([&] { return store().scanState().kind != Kind::indexing; });
    }
    QToolButton* exportButton() {
        for (QToolButton* b : app->window().findChildren<QToolButton*>())
            if (b->text() == "Export")
                return b;
        return nullptr;
    }
    // Plays a full drag: the enter event must highlight the window only if the data holds URLs,
    // and the drop must remove the highlight. The caller keeps ownership of mime.
    void drop(QMimeData* mime) {
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&app->window(), &enter);
        EXPECT_EQ(app->window().dropTargeted(), mime->hasUrls());
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&app->window(), &dropped);
        EXPECT_FALSE(app->window().dropTargeted());
    }

    // Members are destroyed in reverse order, so the app goes before the dialogs it points to and
    // the folders it reads.
    testing::TempDir resources, project;
    testing::ScriptedDialogs dialogs;
    std::unique_ptr<LanternmothApp> app;
};

TEST_F(ContentViewTest, PanelsFollowTheScanState) {
    testing::writeFile(project / "a.py", "def a():\n    pass\n");
    EXPECT_TRUE(find<DropOverlayView>()->isVisible());
    EXPECT_FALSE(exportButton()->isEnabled());

    store().scan(qpath(project.path()));
    // Checked without running the event loop, so the panels must switch within the call to scan
    // itself.
    EXPECT_TRUE(find<ScanProgressPanel>()->isVisible());
    EXPECT_FALSE(find<DropOverlayView>()->isVisible());
    EXPECT_FALSE(exportButton()->isEnabled());
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(find<ScanProgressPanel>()->isVisible());
    EXPECT_TRUE(exportButton()->isEnabled());

    // No wait here either: a folder that does not exist fails before scan returns.
    store().scan(qpath(project / "gone"));
    EXPECT_TRUE(find<ScanFailurePanel>()->isVisible());
    EXPECT_FALSE(exportButton()->isEnabled());
    for (QPushButton* b : find<ScanFailurePanel>()->findChildren<QPushButton*>())
        if (b->text() == "Reset")
            b->click();
    EXPECT_EQ(store().scanState().kind, Kind::idle);
    EXPECT_TRUE(find<DropOverlayView>()->isVisible());
}

TEST_F(ContentViewTest, FailurePanelGrowsWithItsMessageUpToItsWidth) {
    auto* panel = find<ScanFailurePanel>();
    // Searches by text on each call, so no label pointer is carried over from one failure to the
    // next.
    const auto messageLabel = [&]() -> QLabel* {
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->text().contains("does not exist"))
                return label;
        return nullptr;
    };
    // An ASSERT in a lambda leaves only the lambda, not the test. The short spin lets the layout
    // settle before sizes are measured.
    const auto failWith = [&](const std::filesystem::path& folder) {
        store().scan(qpath(folder));
        ASSERT_EQ(store().scanState().kind, Kind::failed);
        testing::spinEventLoop(20ms);
    };

    failWith("/lanternmoth-gone");
    QLabel* message = messageLabel();
    ASSERT_TRUE(message);
    EXPECT_LT(panel->width(), 420);
    EXPECT_LT(message->height(), 2 * message->fontMetrics().height()) << "a short message takes one line";
    EXPECT_TRUE(message->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);

    failWith(project / "a-rather-long-folder-name/holding/another-long-folder-name/and/then/the/doomed");
    message = messageLabel();
    ASSERT_TRUE(message);
    EXPECT_EQ(panel->width(), 420);
    // Allows 20 pixels at each side: 420 - 2 * 20 = 380.
    EXPECT_GE(message->width(), 420 - 2 * 20);
    EXPECT_LE(message->height(), 3 * message->fontMetrics().height());
}

TEST_F(ContentViewTest, ARescanLetsGoOfTheOldModel) {
    // A diagnostic, a selection and a filter give the sidebar and the graph all they can hold.
    testing::writeFile(project / "a.py", "import missing\n\ndef a():\n    b()\n\ndef b():\n    pass\n");
    store().setSearchText(QStringLiteral("a"));
    store().scan(qpath(project.path()));
    ASSERT_TRUE(waitForEnd());
    // The test selects nothing itself; it waits for the selection that follows a finished scan.
    ASSERT_TRUE(testing::waitUntil([&] { return store().selectedSymbolId().has_value(); }));
    testing::spinEventLoop(100ms);
    // A weak pointer watches the model without keeping it alive, so any remaining count belongs to
    // the app.
    const std::weak_ptr<const ProjectIR> old = store().ir();
    ASSERT_FALSE(old.expired());

    store().scan(qpath(project.path()));
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(store().scanState().kind, Kind::ready);
    // Waits instead of checking at once, because holders may let go only in later turns of the
    // event loop. On failure the message tells how many are left.
    EXPECT_TRUE(testing::waitUntil([&] { return old.expired(); }, 5s)) << old.use_count() << " holders left";
}

TEST_F(ContentViewTest, DropsScanTheFirstLocalFolderOnly) {
    testing::writeFile(project / "a.py", "def a():\n    pass\n");
    auto text = std::make_unique<QMimeData>();
    text->setText("just text");
    drop(text.get());
    EXPECT_EQ(store().scanState().kind, Kind::idle);

    auto folders = std::make_unique<QMimeData>();
    // The web address is passed over, the project is the first local folder, and the one after it
    // is ignored, which leaves exactly one recent entry.
    folders->setUrls({QUrl("https://example.com/"), QUrl::fromLocalFile(qpath(project.path())),
                      QUrl::fromLocalFile(qpath(resources.path()))});
    drop(folders.get());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(store().recentProjects().front(), qpath(project.path()));
    EXPECT_EQ(store().recentProjects().size(), 1);
}

TEST_F(ContentViewTest, ExportFailureAlertClearsTheErrorWhenDismissed) {
    testing::writeFile(project / "a.py", "def a():\n    pass\n");
    store().scan(qpath(project.path()));
    ASSERT_TRUE(waitForEnd());
    // The folder "missing" is never created, so the file cannot be written and the export fails.
    store().exportGraphTo(GraphExportFormat::json, qpath(project / "missing" / "x.json"));
    QMessageBox* alert = nullptr;
    // The alert appears from the event loop, so each poll searches again and stores the pointer
    // for the checks below.
    ASSERT_TRUE(testing::waitUntil([&] {
        alert = app->window().findChild<QMessageBox*>();
        return alert && alert->isVisible();
    }));
    EXPECT_EQ(alert->windowTitle(), "Export failed");
    EXPECT_TRUE(alert->text().contains("missing"));
    alert->reject();
    testing::spinEventLoop(20ms);
    EXPECT_FALSE(store().lastExportError());
}

TEST_F(ContentViewTest, ColorSchemeFollowsTheSettingLive) {
    // Taken before a scheme is stored, as the reference for the fallback below.
    const QColor system = app->window().palette().color(QPalette::Window);
    PreferencesManager::setValue(SettingsKey::colorScheme, QStringLiteral("dark"));
    EXPECT_LT(app->window().palette().color(QPalette::Window).lightness(), 80);
    // The capital letter makes this an unknown scheme, which must bring back the system colours
    // rather than keep the dark ones.
    PreferencesManager::setValue(SettingsKey::colorScheme, QStringLiteral("Dark"));
    EXPECT_EQ(app->window().palette().color(QPalette::Window), system) << "only the exact word counts";
}

TEST_F(ContentViewTest, RecentMenuAndClear) {
    QMenu* recent = nullptr;
    // The search goes through nested menus as well, so it finds a submenu of another menu.
    for (QMenu* menu : app->window().menuBar()->findChildren<QMenu*>())
        if (menu->title() == "Open Recent")
            recent = menu;
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->actions().size(), 2); // the separator and "Clear Recent Projects"
    EXPECT_FALSE(recent->actions().back()->isEnabled());

    RecentProjectsManager::addRecent(QStringLiteral("/one/app"));
    RecentProjectsManager::addRecent(QStringLiteral("/two/app & co"));
    // The entries were added behind the store's back, so it has to reread them before the menu can
    // change.
    store().refreshRecents();
    ASSERT_EQ(recent->actions().size(), 4);
    // The latest entry comes first. Qt takes a single "&" in action text as a shortcut marker, so
    // a literal one is doubled in both name and path.
    EXPECT_EQ(recent->actions()[0]->text(), "app && co \u2014 /two/app && co");
    EXPECT_EQ(recent->actions()[1]->text(), "app \u2014 /one/app");
    recent->actions().back()->trigger();
    EXPECT_EQ(recent->actions().size(), 2);
    // Clearing removes the stored setting altogether instead of saving an empty list.
    EXPECT_FALSE(PreferencesManager::isStored(SettingsKey::recentProjects));
}

} // namespace
} // namespace lanternmoth
