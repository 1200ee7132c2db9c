// The application in a real window, used the way a person uses it: synthesised clicks, keys
// and drops only. Each test is one stretch of the road a user takes.

#include "AppTestSupport.h"
#include "window/ContentView.h"
#include "window/DropOverlayView.h"
#include "graph/ImpactGraphView.h"
#include "widgets/KeyCatcher.h"
#include "Export/ProjectExport.h"
#include "graph/GraphNavigation.h"
#include "window/LanternmothApp.h"
#include "window/OnboardingView.h"
#include "settings/PreferencesManager.h"
#include "settings/PreferencesView.h"
#include "store/ProjectStore.h"
#include "settings/RecentProjectsManager.h"
#include "widgets/Stepper.h"
#include "WindowDriver.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using Kind = ProjectStore::ScanState::Kind;
namespace fs = std::filesystem;

// Each test drives a whole LanternmothApp through its window and then checks what the ProjectStore
// behind it holds. Two temporary folders serve it: `resources` carries a copy of the sample
// project, and `work` is the current directory in which projects, exports and baselines are
// written. A test prepares its files and preferences, starts the application, sends input and
// polls the store with waitUntil, because scans and exports end later than the input that asked
// for them. After a dialog, card or chip has been used, expectKeysActOnTheGraph() checks that the
// keyboard has come back to the graph.
QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

class EndToEndTest : public ::testing::Test {
protected:
    // Runs before the application exists. Preferences and recent projects outlive an application,
    // as the restart test shows, so they are cleared here to keep one test's choices out of the
    // next.
    void SetUp() override {
        clearSettings();
        // The recursive option is needed for the sample's subfolders, such as shop/; without it
        // just the files at the top would be copied.
        fs::copy(LANTERNMOTH_SAMPLE_PROJECT, resources / "SampleProject", fs::copy_options::recursive);
        QDir::setCurrent(qpath(work.path())); // where file dialogs open
    }
    // Returns once the window is on screen and active, since focus and shortcuts depend on that. A
    // failed ASSERT in this or another helper leaves that helper alone, and the test body goes on
    // after the call.
    void start() {
        app = std::make_unique<LanternmothApp>(qpath(resources.path()));
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        ASSERT_TRUE(activate(&app->window()));
    }
    /// Starts with onboarding done, so the sample project does not scan.
    void startOnboarded() {
        // Has to be stored before start(), so that the flag is already there while the application
        // comes up.
        PreferencesManager::setValue(SettingsKey::hasCompletedOnboarding, true);
        start();
    }
    ProjectStore& store() { return app->store(); }
    QWidget* window() { return &app->window(); }
    // Looks at the kind of the state alone. The default of 60 seconds leaves room for the longest
    // scan, 10000 files; a test that demands a quick change passes its own limit, such as the 5
    // seconds after a cancel.
    bool waitForState(Kind kind, std::chrono::milliseconds timeout = 60s) {
        return waitUntil([&] { return store().scanState().kind == kind; }, timeout);
    }
    // Sends the key to the window itself, whichever child has the focus, and activates the window
    // first because a dialog may have taken the activation. Use type() where the focus is what is
    // being tested.
    void pressCtrl(Qt::Key key) {
        ASSERT_TRUE(activate(window()));
        QTest::keyClick(window(), key, Qt::ControlModifier);
    }
    /// Opens `folder` (a child of the work folder) with Ctrl+O and the folder dialog.
    void openThroughDialog(const QString& folder) {
        // A bare folder name works because SetUp makes the work folder the current directory. This
        // returns when the dialog is answered, not when the scan is done, so callers follow it
        // with waitForState().
        pressCtrl(Qt::Key_O);
        ASSERT_TRUE(answerFileDialog(folder));
    }
    // T is the widget class without a star, unlike the argument of findChild. The search goes down
    // through all levels, and the result is null when no child has both the name and the class.
    template <typename T>
    T* child(const char* name) {
        return window()->findChild<T*>(QString::fromLatin1(name));
    }
    /// Drops `folder` on the window, which moves no keyboard focus.
    void dropFolder(const fs::path& folder) {
        // May live on the stack, because sendEvent delivers at once and both events are handled
        // before this function returns.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(qpath(folder))});
        // The enter event has to come before the drop: Qt hands a drop to the widget that took the
        // drag when it entered.
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window(), &enter);
        QDropEvent dropped(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window(), &dropped);
    }
    /// A key typed where the keyboard focus is, as a keyboard delivers it.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Looked up again for every key, because the key before may have moved the focus. Having
        // no focus is itself a failure here.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "nothing holds the keyboard focus";
        QTest::keyClick(focus, key, modifiers);
    }
    // Names a widget by class and object name for failure messages. It accepts null, so it can
    // take QApplication::focusWidget() directly.
    static std::string describe(const QWidget* widget) {
        if (!widget)
            return "nothing";
        return std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString();
    }
    /// Down, Tab and Escape typed where the focus is walk the graph from `from`: to its first
    /// callee, to the next level of its blast radius, and out of the selection.
    void expectKeysActOnTheGraph(const std::string& from) {
        auto* graph = window()->findChild<ImpactGraphView*>();
        ASSERT_TRUE(graph);
        // The graph of calls is read through store().ir() below, so a finished scan is needed
        // first. This also lets callers come here straight after a drop or a click on a chip.
        ASSERT_TRUE(waitForState(Kind::ready));
        // Without a window manager nobody gives the window back its activation after a dialog.
        ASSERT_TRUE(activate(window()));
        store().select(from);
        ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == from; }));
        // Worked out from the scan result before any key is sent, so the expected symbol does not
        // depend on the view. `from` must have a callee, or the check stops here.
        const auto callee = firstCallee(*store().ir(), from);
        ASSERT_TRUE(callee);
        // Taken before the keys, so a failure names the widget that held the focus when the typing
        // began, not the one that holds it afterwards.
        const std::string focus = describe(QApplication::focusWidget());
        type(Qt::Key_Down);
        EXPECT_TRUE(waitUntil([&] { return store().selectedSymbolId() == callee; }, 2s)) << "Down went to " << focus;
        // Read after Down has taken effect, so that the comparison shows what Tab alone did. The
        // level is compared without waiting, while the selection changes are polled for.
        const std::int64_t level = graph->siblingLevel();
        type(Qt::Key_Tab);
        EXPECT_NE(graph->siblingLevel(), level) << "Tab went to " << focus;
        type(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !store().selectedSymbolId(); }, 2s)) << "Escape went to " << focus;
    }
    /// A caller, a function in the middle and its callee.
    fs::path writeChain(const std::string& name) {
        // top calls mid and mid calls base, so from mid there is one step down to base and one
        // step up to top. The name may contain folders, as "projects/chain" does, and the returned
        // path is the project's root.
        writeFile(work / name / "a.py", "def base():\n    pass\n\ndef mid():\n    base()\n\ndef top():\n    mid()\n");
        return work / name;
    }
    // Symbol ids are the file's path within the project, the name and the kind, joined by colons.
    const std::string chainMiddle = "a.py:mid:function";

    // Members are destroyed in reverse order, so `app` has to stay below the folders: the
    // application is gone before the files it works on are removed.
    TempDir resources, work;
    std::unique_ptr<LanternmothApp> app;
};

// Uses start() without the onboarding flag, which is what makes the sample scan by itself and the
// card appear.
TEST_F(EndToEndTest, FirstLaunchShowsTheSampleAndTheCardUntilGotIt) {
    start();
    auto* card = window()->findChild<OnboardingView*>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    ASSERT_TRUE(waitForState(Kind::ready));
    EXPECT_GT(store().ir()->symbols.size(), 10u);
    EXPECT_FALSE(store().ir()->diagnostics.empty()) << "the sample has an unresolved import";
    EXPECT_TRUE(card->isVisible()) << "the card stays after the scan";
    EXPECT_TRUE(store().recentProjects().isEmpty()) << "the sample is no recent project";

    QTest::keyClick(window(), Qt::Key_Return); // "Got it" is the default button
    EXPECT_FALSE(card->isVisible());
    // The dismissal must also be stored, because this flag is what keeps the card away at the next
    // start.
    EXPECT_TRUE(PreferencesManager::flag(SettingsKey::hasCompletedOnboarding, false));

    // Two functions against more than ten in the sample, so a count of 2 shows that the new
    // project has replaced it. It is also the first entry in the recent projects, which the sample
    // did not enter.
    writeFile(work / "proj" / "a.py", "def a():\n    pass\n\ndef b():\n    a()\n");
    openThroughDialog(QStringLiteral("proj"));
    ASSERT_TRUE(waitForState(Kind::ready));
    EXPECT_EQ(store().ir()->symbols.size(), 2u);
    EXPECT_EQ(store().recentProjects(), QStringList{qpath(work / "proj")});
}

TEST_F(EndToEndTest, LargeProjectQuestionAndCancel) {
    // Large enough to raise the question before a scan. The files hold one symbol each, which
    // gives the count of 10000 at the end.
    writePythonFiles(work / "big", 10000);
    startOnboarded();
    QString title;

    QStringList buttons;
    openThroughDialog(QStringLiteral("big"));
    // Fills in the title and the button texts as it answers. The list is compared in order, so
    // moving a button fails the test as well.
    ASSERT_TRUE(answerMessageBox(QStringLiteral("Cancel"), &title, &buttons));
    EXPECT_EQ(title, "Large project");
    EXPECT_EQ(buttons, QStringList({"Continue", "Cancel", "Exclude More\u2026"}));
    ASSERT_TRUE(waitForState(Kind::idle));

    // The chip exists although the scan was cancelled: choosing the folder was enough to make it a
    // recent project.
    click(waitForButton(window(), QStringLiteral("big"))); // the recent-project chip
    ASSERT_TRUE(answerMessageBox(QStringLiteral("Exclude More\u2026")));
    // "Exclude More…" starts no scan. It opens the settings on the page where exclusions are made,
    // and the store is still idle once they are closed.
    auto* settings = waitForWindow<PreferencesView>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->findChild<QTabWidget*>()->tabText(settings->findChild<QTabWidget*>()->currentIndex()),
              "Scanning");
    settings->close();
    ASSERT_TRUE(waitForState(Kind::idle));
    const fs::path chain = writeChain("chain");
    // A drop leaves the focus alone, so the keys that follow go wherever the message boxes and the
    // closed settings window left it.
    dropFolder(chain);
    expectKeysActOnTheGraph(chainMiddle);
    store().reset(); // back to the drop card and its chips

    click(waitForButton(window(), QStringLiteral("big")));
    ASSERT_TRUE(answerMessageBox(QStringLiteral("Continue")));
    // Waits for the parsing phase, so that the cancel lands in a running scan. The progress is
    // tested before it is read, because there is none until a scan reports.
    ASSERT_TRUE(waitUntil([&] { return store().scanProgress() && store().scanProgress()->phase == ScanPhase::parsing; }));
    click(waitForButton(window(), QStringLiteral("Cancel"))); // mid-scan
    ASSERT_TRUE(waitForState(Kind::idle, 5s));
    // A cancelled scan leaves no partial result behind.
    EXPECT_FALSE(store().ir());
    dropFolder(chain);
    expectKeysActOnTheGraph(chainMiddle);
    store().reset();

    // The folder that was cancelled is scanned again to its end. All 10000 symbols must be there,
    // so the interrupted run may not have left anything that makes the next one skip files.
    click(waitForButton(window(), QStringLiteral("big")));
    ASSERT_TRUE(answerMessageBox(QStringLiteral("Continue")));
    ASSERT_TRUE(waitForState(Kind::ready));
    EXPECT_EQ(store().ir()->symbols.size(), 10000u);
}

TEST_F(EndToEndTest, GraphKeysWorkRightAfterGotItByReturnAndByClick) {
    start();
    ASSERT_TRUE(waitForState(Kind::ready));
    auto* card = window()->findChild<OnboardingView*>();
    // Return goes to the focused widget here, not to the window as in the first-launch test, so
    // this passes when the focus leads to the card's default button.
    type(Qt::Key_Return);
    ASSERT_FALSE(card->isVisible());
    expectKeysActOnTheGraph("shop/orders.py:place_order:function");

    // The first half used the card up, so it is shown again to dismiss it by mouse. A click can
    // leave the focus elsewhere than a key does, and the graph must get it in both cases.
    store().presentOnboarding();
    ASSERT_TRUE(card->isVisible());
    click(card->gotItButton());
    ASSERT_FALSE(card->isVisible());
    expectKeysActOnTheGraph("shop/orders.py:place_order:function");
}

TEST_F(EndToEndTest, GraphKeysWorkRightAfterARecentChipAndAfterReset) {
    const fs::path chain = writeChain("chain");
    // This folder is never created, so scanning it fails. Both entries are added before the
    // application starts; in a running one the tests follow such a change with
    // store().refreshRecents().
    RecentProjectsManager::addRecent(qpath(work / "gone"));
    RecentProjectsManager::addRecent(qpath(chain));
    startOnboarded();
    click(waitForButton(window(), QStringLiteral("chain")));
    expectKeysActOnTheGraph(chainMiddle);

    store().reset();
    click(waitForButton(window(), QStringLiteral("gone")));
    ASSERT_TRUE(waitForState(Kind::failed));
    // Takes the store from failed to idle, where another project can be dropped. The button goes
    // with the failure, so the focus it got from the click has to move on.
    click(waitForButton(window(), QStringLiteral("Reset")));
    ASSERT_TRUE(waitForState(Kind::idle));
    dropFolder(chain);
    expectKeysActOnTheGraph(chainMiddle);
}

TEST_F(EndToEndTest, AFailedScanHandsTheFocusToResetAndTheGraphGetsItBack) {
    RecentProjectsManager::addRecent(qpath(work / "gone"));
    startOnboarded();
    click(waitForButton(window(), QStringLiteral("gone")));
    ASSERT_TRUE(waitForState(Kind::failed));
    // The cast gives null both for no focus and for a widget that is no button, which is why
    // `reset` is tested before its text is read.
    auto* reset = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_TRUE(reset && reset->text() == "Reset") << describe(QApplication::focusWidget());
    // Space presses a focused button in Qt, so the failure can be left without the mouse.
    type(Qt::Key_Space);
    ASSERT_TRUE(waitForState(Kind::idle));
    QWidget* focus = QApplication::focusWidget();
    // The focus may rest on a widget inside the graph, such as its key catcher, so ancestry is
    // tested and not equality.
    EXPECT_TRUE(focus && window()->findChild<ImpactGraphView*>()->isAncestorOf(focus)) << describe(focus);

    dropFolder(writeChain("chain"));
    expectKeysActOnTheGraph(chainMiddle);
    QStringList entries;
    // Set up before the key is typed, because it waits for the menu that Ctrl+E opens. `entries`
    // stays empty until that menu has been read, and this is what the wait below looks at.
    closeNextMenu(&entries);
    type(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !entries.isEmpty(); }, 6s)) << "Ctrl+E from " << describe(QApplication::focusWidget());
}

TEST_F(EndToEndTest, AFocusedChipThatGoesHandsTheFocusOn) {
    // No folders are made for these names: a chip needs just its entry in the list.
    RecentProjectsManager::addRecent(qpath(work / "first"));
    RecentProjectsManager::addRecent(qpath(work / "second"));
    startOnboarded();
    auto* card = window()->findChild<DropOverlayView*>();
    waitForButton(window(), QStringLiteral("first"))->setFocus();
    ASSERT_TRUE(qobject_cast<QAbstractButton*>(QApplication::focusWidget())) << describe(QApplication::focusWidget());

    // The chips are made again when the list changes; the focus stays on the card's chips.
    RecentProjectsManager::addRecent(qpath(work / "third"));
    store().refreshRecents();
    // Read without waiting, so the focus must have been handed over by the time refreshRecents()
    // returns. The chip that had it may be gone by now, so the widget is fetched anew.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && card->isAncestorOf(focus) && qobject_cast<QAbstractButton*>(focus)) << describe(focus);

    // With no chip left the graph takes it, as when a card hides.
    store().clearRecents();
    focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && window()->findChild<ImpactGraphView*>()->isAncestorOf(focus)) << describe(focus);
}

TEST_F(EndToEndTest, WindowShortcutsWinOverTheTextFields) {
    startOnboarded();
    dropFolder(writeChain("chain"));
    ASSERT_TRUE(waitForState(Kind::ready));
    auto* filter = child<QLineEdit>("searchField");
    click(filter);
    ASSERT_TRUE(filter->hasFocus());
    // Home puts the cursor in front of "abc" and X is inserted there, giving "xabc" with the
    // cursor after the x. That position is what the next step relies on.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_Home, Qt::Key_X})
        type(key);
    ASSERT_EQ(filter->text(), "xabc");

    const QStringList formats{"JSON (ProjectIR)", "Graphviz DOT", "SVG (current layout)", "PNG (current layout)"};
    QStringList entries;
    closeNextMenu(&entries);
    type(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !entries.isEmpty(); }, 6s));
    EXPECT_EQ(entries, formats) << "from the filter field";
    // Shows where the cursor is. Still after the x, it gives "xyabc"; had the field taken Ctrl+E
    // as a move to the end of the line, the text would be "xabcy".
    type(Qt::Key_Y);
    EXPECT_EQ(filter->text(), "xyabc") << "Ctrl+E moved no cursor";
    type(Qt::Key_A, Qt::ControlModifier); // the field's own keys that clash with nothing still work
    type(Qt::Key_Backspace);
    EXPECT_TRUE(filter->text().isEmpty());

    auto* graph = window()->findChild<ImpactGraphView*>();
    type(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return graph->searchField()->hasFocus(); }, 2s)) << describe(QApplication::focusWidget());
    closeNextMenu(&entries);
    type(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !entries.isEmpty(); }, 6s));
    EXPECT_EQ(entries, formats) << "from the graph's search field";
}

TEST_F(EndToEndTest, OpenRecentShortensOnlyALabelTheScreenCannotHold) {
    startOnboarded();
    QMenu* recent = nullptr;
    // The menu is found by its title, since it is one of several in the window.
    for (QMenu* menu : window()->findChildren<QMenu*>())
        if (menu->title() == "Open Recent")
            recent = menu;
    ASSERT_TRUE(recent);
    const int screenWidth = window()->screen()->availableGeometry().width();
    // Measures the label as the menu would draw it, in the menu's own font: the folder's name, a
    // dash and the full path.
    const auto labelWidth = [&](const QString& path) {
        return recent->fontMetrics().horizontalAdvance(QFileInfo(path).fileName() + QStringLiteral(" \u2014 ") + path);
    };
    // Adds folders until the label is at least `width` wide, so the result goes past the width by
    // at most one step. Lengths are measured, not counted in letters, which keeps the test
    // independent of the font.
    const auto pathOfWidth = [&](int width) {
        QString path;
        for (int i = 0; labelWidth(path) < width; ++i)
            path += QStringLiteral("/folder-%1").arg(i);
        return path;
    };
    // On a screen 1280 wide the two labels aim at 768 and 2560: the first fits and must stay
    // whole, the second cannot fit.
    const QString roomy = pathOfWidth(screenWidth * 3 / 5); // wider than a fixed 640 points would allow
    const QString huge = pathOfWidth(screenWidth * 2);
    ASSERT_GT(labelWidth(roomy), 640);
    // The newest entry comes first in the menu, so `huge` is added before `roomy` to end up at
    // index 1.
    RecentProjectsManager::addRecent(huge);
    RecentProjectsManager::addRecent(roomy);
    store().refreshRecents();

    ASSERT_EQ(recent->actions().size(), 4);
    EXPECT_EQ(recent->actions()[0]->text().toStdString(),
              (QFileInfo(roomy).fileName() + QStringLiteral(" \u2014 ") + roomy).toStdString());
    // U+2026 is the ellipsis that stands for the part cut out of the label.
    EXPECT_TRUE(recent->actions()[1]->text().contains(QChar(0x2026)));
    EXPECT_LE(recent->sizeHint().width(), screenWidth);
}

TEST_F(EndToEndTest, FileDialogsOpenWhereTheirKindWasLastChosen) {
    const fs::path chain = writeChain("projects/chain");
    fs::create_directories(work / "exports");
    startOnboarded();
    // The folder a file dialog shows as it opens; it is then cancelled.
    const auto opensIn = [&](const std::function<void()>& open) {
        open();
        QFileDialog* dialog = waitForWindow<QFileDialog>();
        // Returned as text, so that a dialog that does not open shows up as a plain mismatch in
        // the comparison.
        if (!dialog)
            return std::string("no dialog");
        const std::string folder = dialog->directory().absolutePath().toStdString();
        dialog->reject();
        // The next call must not find this dialog again, so it has to be gone first. The inner
        // wait is 0ms, which makes it a single look for each round of the outer one.
        waitUntil([&] { return !waitForWindow<QFileDialog>(0ms); }, 5s);
        return folder;
    };
    const auto exportJson = [&] {
        bool chosen = false;
        chooseFromNextMenu(QStringLiteral("JSON (ProjectIR)"), &chosen);
        pressCtrl(Qt::Key_E);
    };
    const auto loadBaseline = [&] { click(waitForButton(window(), QStringLiteral("Load baseline\u2026"))); };

    // The first dialog has no earlier choice to go by and opens here, so "chain" can be given by
    // its bare name.
    QDir::setCurrent(qpath(work / "projects"));
    pressCtrl(Qt::Key_O);
    ASSERT_TRUE(answerFileDialog(QStringLiteral("chain")));
    ASSERT_TRUE(waitForState(Kind::ready));
    // Moved away again, so that a remembered folder and the fallback differ. The dialog must then
    // show the parent of the chosen project, not the project itself.
    QDir::setCurrent(qpath(work.path())); // where a dialog would open without a choice of its kind
    EXPECT_EQ(opensIn([&] { pressCtrl(Qt::Key_O); }), (work / "projects").string()) << "where the project's neighbours are";

    exportJson();
    // A full path takes the export out of the folder in which the dialog opened, which gives
    // exports a remembered folder different from that of projects.
    ASSERT_TRUE(answerFileDialog(qpath(work / "exports" / "graph.json")));
    // The file can exist while it is still being written, so the end of the export is awaited as
    // well.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(work / "exports" / "graph.json") && !store().exportInProgress(); }));
    EXPECT_EQ(opensIn(exportJson), (work / "exports").string());
    EXPECT_EQ(opensIn([&] { pressCtrl(Qt::Key_O); }), (work / "projects").string()) << "each kind keeps its own";

    loadBaseline();
    QFileDialog* baseline = waitForWindow<QFileDialog>();
    ASSERT_TRUE(baseline);
    baseline->selectFile(qpath(work / "exports" / "graph.json")); // where it opens is what counts here
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(baseline, "accept");
    ASSERT_TRUE(waitUntil([&] { return store().diffResult().has_value(); }));
    EXPECT_EQ(opensIn(loadBaseline), (work / "exports").string());
}

TEST_F(EndToEndTest, SelectDepthAndFilterFromTheSidebar) {
    // Five symbols in one chain of calls: K.m calls two, two calls one, and one calls base. Seen
    // from base the callers sit at depths 1, 2 and 3, hence the three levels below.
    writeFile(work / "p" / "a.py", "def base():\n    pass\n");
    writeFile(work / "p" / "b.py", "from a import base\n\ndef one():\n    base()\n");
    writeFile(work / "p" / "c.py", "from b import one\n\ndef two():\n    one()\n\nclass K:\n    def m(self):\n        two()\n");
    startOnboarded();
    openThroughDialog(QStringLiteral("p"));
    ASSERT_TRUE(waitForState(Kind::ready));
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == "a.py:base:function"; }));
    EXPECT_EQ(store().impactLevels().size(), 3u);

    auto* list = child<QAbstractItemView>("symbolList");
    ASSERT_TRUE(list);
    // The second row is one() from b.py. Item views take the mouse on their viewport, so the click
    // goes there, in the viewport's coordinates.
    const QModelIndex second = list->model()->index(1, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == "b.py:one:function"; }));

    click(child<Stepper>("maxDepth")->decrementButton());
    ASSERT_TRUE(waitUntil([&] { return store().config().maxDepth == 2; }));

    auto* search = child<QLineEdit>("searchField");
    search->setFocus();
    // Spaces around the query and its case must not matter: of the five symbols, two() alone
    // matches.
    QTest::keyClicks(search, QStringLiteral("  TWO "));
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    // The text is cleared before a kind is picked. With "TWO" still there the two filters would
    // work together, and the single method m would not be listed.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    click(waitForButton(child<QWidget>("kindPicker"), QStringLiteral("Methods")));
    ASSERT_TRUE(waitUntil([&] { return store().kindFilter() == SymbolKind::method && list->model()->rowCount() == 1; }));
    click(waitForButton(window(), QStringLiteral("All Kinds")));
    ASSERT_TRUE(waitUntil([&] { return !store().kindFilter() && list->model()->rowCount() == 5; }));

    // A folder dropped on the window replaces the project.
    writeFile(work / "dropped" / "d.py", "def d():\n    pass\n");
    dropFolder(work / "dropped");
    ASSERT_TRUE(waitForState(Kind::ready));
    EXPECT_EQ(store().recentProjects().front(), qpath(work / "dropped"));
}

TEST_F(EndToEndTest, SelectOnTheGraphByClickAndKeys) {
    writeFile(work / "p" / "a.py", "def base():\n    pass\n");
    // base has two callers here, so Up may reach either of them. The check for Up below therefore
    // asks for a selection other than base and names no caller.
    writeFile(work / "p" / "b.py", "from a import base\n\ndef one():\n    base()\n\ndef other():\n    base()\n");
    writeFile(work / "p" / "c.py", "from b import one\n\ndef two():\n    one()\n");
    startOnboarded();
    openThroughDialog(QStringLiteral("p"));
    ASSERT_TRUE(waitForState(Kind::ready));
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == "a.py:base:function"; }));
    auto* graph = window()->findChild<ImpactGraphView*>();
    ASSERT_TRUE(graph);

    // A click on a caller's node selects it.
    std::optional<QPointF> point;
    // The point is set inside the condition, so it belongs to the same moment in which the graph
    // was found at rest. A point taken during an animation would be stale by the time of the
    // click.
    ASSERT_TRUE(waitUntil([&] { return (point = graph->screenPoint("b.py:one:function")).has_value() && !graph->animating(); }));
    QTest::mouseClick(graph, Qt::LeftButton, {}, point->toPoint());
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == "b.py:one:function"; }));

    // The keys walk the graph: Down goes to a callee, Up back to a caller, Escape clears.
    QTest::keyClick(graph->keyCatcher(), Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == "a.py:base:function"; }));
    QTest::keyClick(graph->keyCatcher(), Qt::Key_Up);
    // Tests that something is selected before reading it, because the selection is an optional.
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() && *store().selectedSymbolId() != "a.py:base:function"; }));
    QTest::keyClick(graph->keyCatcher(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !store().selectedSymbolId(); }));

    // Ctrl+F and typing select the first match.
    QTest::keyClick(graph->keyCatcher(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return graph->searchShown() && graph->searchField()->hasFocus(); }));
    QTest::keyClicks(graph->searchField(), QStringLiteral("two"));
    QTest::keyClick(graph->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return store().selectedSymbolId() == "c.py:two:function"; }));
}

TEST_F(EndToEndTest, ExportBaselineDiffAndTheFourFormatsInTheirClients) {
    writeFile(work / "p" / "a.py", "def base():\n    pass\n\ndef old():\n    base()\n");
    startOnboarded();
    openThroughDialog(QStringLiteral("p"));
    ASSERT_TRUE(waitForState(Kind::ready));

    // One export from menu to finished file. The menu choice is set up before Ctrl+E, and the file
    // goes into the work folder by its bare name. Being a void lambda, it is left alone by a
    // failed ASSERT, not the whole test.
    const auto exportAs = [&](const QString& menuTitle, const QString& name) {
        bool chosen = false;
        chooseFromNextMenu(menuTitle, &chosen);
        pressCtrl(Qt::Key_E);
        ASSERT_TRUE(chosen) << menuTitle.toStdString();
        ASSERT_TRUE(answerFileDialog(name));
        ASSERT_TRUE(waitUntil([&] { return fs::exists(work / name.toStdString()) && !store().exportInProgress(); }));
        EXPECT_FALSE(store().lastExportError());
    };
    // Has to be written before the source changes, because it records the state that the later
    // scan is compared with.
    exportAs(QStringLiteral("JSON (ProjectIR)"), QStringLiteral("baseline.json"));

    // The project changes: one function goes, a new caller arrives.
    writeFile(work / "p" / "a.py", "def base():\n    pass\n\ndef fresh():\n    base()\n");
    openThroughDialog(QStringLiteral("p"));
    ASSERT_TRUE(waitForState(Kind::ready));
    click(waitForButton(window(), QStringLiteral("Load baseline\u2026")));
    ASSERT_TRUE(answerFileDialog(QStringLiteral("baseline.json")));
    ASSERT_TRUE(waitUntil([&] { return store().diffResult().has_value(); }));
    EXPECT_EQ(store().diffResult()->addedSymbols, std::vector<std::string>{"a.py:fresh:function"});
    // An edge is written as caller first, then callee.
    EXPECT_TRUE(store().diffAddedEdges().contains({"a.py:fresh:function", "a.py:base:function"}));
    auto* summary = child<QLabel>("diffSummary");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_TRUE(summary->text().contains("+1")) << summary->text().toStdString();
    click(child<QWidget>("diffMode")); // the graph now draws the added call in green
    ASSERT_TRUE(waitUntil([&] { return store().diffModeEnabled(); }));
    EXPECT_TRUE(waitUntil([&] { return child<QWidget>("levelDeltas")->isVisible(); }));
    EXPECT_FALSE(store().blastRadiusDeltaCountsForSelection().empty());

    exportAs(QStringLiteral("JSON (ProjectIR)"), QStringLiteral("graph.json"));
    exportAs(QStringLiteral("Graphviz DOT"), QStringLiteral("graph.dot"));
    exportAs(QStringLiteral("SVG (current layout)"), QStringLiteral("graph.svg"));
    exportAs(QStringLiteral("PNG (current layout)"), QStringLiteral("graph.png"));

    // Decoding the exported JSON must give back the very symbols of the store, so nothing may be
    // lost on the way out or in.
    EXPECT_EQ(decodeProjectIR(readFile(work / "graph.json")).symbols, store().ir()->symbols);
    const QImage png(qpath(work / "graph.png"));
    EXPECT_EQ(png.size(), QSize(1600, 1000));
    // The DOT and SVG files are handed to programs that read them. The names are relative, which
    // works because the process runs in the work folder.
    for (const auto& [program, arguments] : {std::pair{QStringLiteral("dot"), QStringList{"-Tsvg", "graph.dot"}},
                                             std::pair{QStringLiteral("rsvg-convert"), QStringList{"graph.svg"}}}) {
        QProcess client;
        client.setWorkingDirectory(qpath(work.path()));
        client.start(program, arguments);
        if (!client.waitForStarted())
            continue; // the client is not installed here
        ASSERT_TRUE(client.waitForFinished());
        EXPECT_EQ(client.exitCode(), 0) << program.toStdString();
        // A warning fails the test too: the programs must read the files without a word on
        // standard error and write a picture to standard output.
        EXPECT_TRUE(client.readAllStandardError().isEmpty()) << program.toStdString();
        EXPECT_FALSE(client.readAllStandardOutput().isEmpty()) << program.toStdString();
    }
}

TEST_F(EndToEndTest, SettingsTakeEffectLiveAndClearCacheDuringAScan) {
    // Dividing by 300 spreads the files over five folders, p0 to p4. Two functions in each of 1500
    // files make the 3000 symbols expected below.
    for (int i = 0; i < 1500; ++i) // each file one call, so lost call edges would show
        writeFile(work / "many" / ("p" + std::to_string(i / 300)) / ("m" + std::to_string(i) + ".py"),
                  "def f():\n    return g()\n\ndef g():\n    return 1\n");
    startOnboarded();
    // Leaves the window's corner 300 by 200 points from the lower right of the screen. A settings
    // window placed beside it without regard to the edge would stick out.
    window()->move(window()->screen()->availableGeometry().bottomRight() - QPoint(300, 200));
    pressCtrl(Qt::Key_Comma);
    auto* settings = waitForWindow<PreferencesView>();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(window()->screen()->availableGeometry().contains(settings->frameGeometry()));
    auto* tabs = settings->findChild<QTabWidget*>();
    tabs->setCurrentIndex(2); // Appearance
    const QColor before = window()->palette().color(QPalette::Window);
    click(waitForButton(settings, QStringLiteral("Dark")));
    EXPECT_NE(window()->palette().color(QPalette::Window), before);
    EXPECT_EQ(PreferencesManager::text(SettingsKey::colorScheme), "dark");

    // The page with the button has to be the current one, since a click needs the button to be
    // visible.
    tabs->setCurrentIndex(1); // Scanning
    openThroughDialog(QStringLiteral("many"));
    // Clearing must hit a scan that is reading files, so the parsing phase is awaited first.
    ASSERT_TRUE(waitUntil([&] { return store().scanProgress() && store().scanProgress()->phase == ScanPhase::parsing; }));
    click(settings->findChild<QAbstractButton*>(QStringLiteral("clearCache")));
    ASSERT_TRUE(waitForState(Kind::ready));
    // A copy, because the scan below replaces the store's result.
    const SymbolMap duringClear = store().ir()->symbols;
    EXPECT_EQ(duringClear.size(), 3000u);
    EXPECT_EQ(duringClear.at("p0/m0.py:f:function").refsOut, std::set<std::string>{"p0/m0.py:g:function"});
    // The next scan rebuilds whatever the clearing took, and both agree to the last call edge.
    click(waitForButton(window(), QStringLiteral("Open Project\u2026")));
    ASSERT_TRUE(answerFileDialog(QStringLiteral("many")));
    ASSERT_TRUE(waitForState(Kind::ready));
    EXPECT_EQ(store().ir()->symbols, duringClear);
}

TEST_F(EndToEndTest, RestartRemembersRecentsDepthAndTab) {
    writeFile(work / "p" / "a.py", "def a():\n    pass\n");
    startOnboarded();
    openThroughDialog(QStringLiteral("p"));
    ASSERT_TRUE(waitForState(Kind::ready));
    pressCtrl(Qt::Key_Comma);
    auto* settings = waitForWindow<PreferencesView>();
    ASSERT_TRUE(settings);
    settings->findChild<QTabWidget*>()->setCurrentIndex(0);
    // One step up from the default of 3, which gives the 4 expected after the restart.
    click(settings->findChild<Stepper*>(QStringLiteral("defaultMaxDepth"))->incrementButton());
    // Leaves a page other than the one just used open, so the restart must bring back the last
    // page shown.
    settings->findChild<QTabWidget*>()->setCurrentIndex(2);
    settings->close();

    // Destroyed before start(): assigning a new application there would build the second one while
    // the first still lives.
    app.reset(); // quit
    start();
    EXPECT_EQ(store().recentProjects(), QStringList{qpath(work / "p")});
    EXPECT_NE(waitForButton(window(), QStringLiteral("p")), nullptr) << "the chip of the recent project";
    EXPECT_EQ(PreferencesManager::globalConfig().maxDepth, 4);
    pressCtrl(Qt::Key_Comma);
    settings = waitForWindow<PreferencesView>();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->findChild<QTabWidget*>()->currentIndex(), 2);
}

} // namespace
} // namespace lanternmoth
