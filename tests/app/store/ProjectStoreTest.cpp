/*
 * Drives a store through scans, selections, baselines, diffs and exports on real temporary folders
 * and checks what it publishes. Most of that work runs in the background, so a test starts it,
 * waits for a state with the event loop running, and then reads the getters. Many tests overlap
 * two operations and require that the later one stands whichever ends first. They force the order
 * by blocking the disposal thread, by holding comparison jobs, by leaving a scripted dialog open,
 * or by making the older operation much larger.
 */
#include "app/AppTestSupport.h"
#include "Export/ProjectExport.h"
#include "Support/BackgroundDisposal.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "settings/RecentProjectsManager.h"
#include "app/HeldJobs.h"
#include "app/ScriptedDialogs.h"

#include "support/ModelBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <future>
#include <utility>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::waitUntil;
using testing::writeFile;
using Kind = ProjectStore::ScanState::Kind;
namespace fs = std::filesystem;

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

/// Holds the disposal thread, which frees in order, until opened or gone: a re-scan started
/// meanwhile waits before it builds its model.
struct DisposalGate {
    std::promise<void> promise;
    bool opened = false;
    DisposalGate() {
        // Inside the lambda `opened` is the future, not the bool member. Sharing it makes the
        // lambda copyable, which a plain future would not allow.
        disposeInBackground([opened = promise.get_future().share()] { opened.wait(); });
    }
    // May be called again, as the destructor does after a test has opened the gate itself: the
    // exchange lets only the first call through, since setting a promise twice throws.
    void open() {
        if (!std::exchange(opened, true))
            promise.set_value();
    }
    // A failed ASSERT leaves the test early; opening here keeps the disposal thread from being
    // held longer than the gate lives.
    ~DisposalGate() { open(); }
};

class ProjectStoreTest : public ::testing::Test {
protected:
    // Tests assert on recent projects, onboarding flags and the default depth, so settings left by
    // an earlier test would change their results.
    void SetUp() override {
        testing::clearSettings();
        store.setDialogs(&dialogs);
    }

    /// Scans and waits for the outcome; true when the store ended ready.
    bool scanAndWait(const std::filesystem::path& root) { return scanAndWait(store, root); }
    // Takes the store as an argument for tests that build a fresh one per case.
    static bool scanAndWait(ProjectStore& store, const std::filesystem::path& root) {
        store.scan(qpath(root));
        return waitForEnd(store) && store.scanState().kind == Kind::ready;
    }
    bool waitForEnd() { return waitForEnd(store); }
    // Returns true for any end of the scan, be it ready, failed or idle after a cancel, and false
    // on a timeout. Callers that care which one it was check the kind themselves.
    static bool waitForEnd(ProjectStore& store) {
        const bool ended = waitUntil([&] { return store.scanState().kind != Kind::indexing; });
        testing::spinEventLoop(20ms); // the deferred selection
        return ended;
    }
    /// Every job the store starts keeps the model it started with until its result has been
    /// handled here: once the store's own reference is the only one, all of them have ended.
    static bool waitForJobsHolding(const std::shared_ptr<const ProjectIR>& model) {
        // Pass the store's own pointer, not a copy kept in the test: a copy would hold the count
        // at two or more and the wait would time out. The wait runs the event loop, which the jobs
        // need to hand over their results.
        return waitUntil([&] { return model.use_count() == 1; });
    }
    /// Two Python files where b calls a and c calls b.
    void writeSmallProject(const std::filesystem::path& root) {
        writeFile(root / "a.py", "def a():\n    return 1\n");
        writeFile(root / "b.py", "from a import a\n\ndef b():\n    return a()\n\ndef c():\n    return b()\n");
    }

    // Must stay ahead of `store`, whose initializer reads this path.
    TempDir resources;
    ProjectStore store{qpath(resources.path())};
    testing::ScriptedDialogs dialogs;
};

TEST_F(ProjectStoreTest, ScanPublishesModelLayoutAndFirstSelection) {
    TempDir project;
    writeSmallProject(project.path());
    ASSERT_TRUE(scanAndWait(project.path()));
    ASSERT_TRUE(store.ir());
    EXPECT_EQ(store.allSymbolIdsSorted(),
              (std::vector<std::string>{"a.py:a:function", "b.py:b:function", "b.py:c:function"}));
    EXPECT_EQ(store.nodePositions().size(), 3u);
    EXPECT_FALSE(store.scanProgress());
    // No `select` was called: the scan itself picks the first id in sorted order.
    EXPECT_EQ(store.selectedSymbolId(), "a.py:a:function");
    // Levels count call steps back from the selected a: b calls a, so it is at 1, and c calls b,
    // so it is at 2. The selected symbol has no level of its own, as the check on a below shows.
    EXPECT_EQ(store.impactLevels(), (ImpactLevels{{1, {"b.py:b:function"}}, {2, {"b.py:c:function"}}}));
    EXPECT_EQ(store.impactLevel("b.py:c:function"), 2);
    EXPECT_FALSE(store.impactLevel("a.py:a:function"));
    EXPECT_EQ(store.recentProjects().front(), RecentProjectsManager::standardizedPath(qpath(project.path())));
}

TEST_F(ProjectStoreTest, SecondScanLeavesNoTraceOfTheFirst) {
    TempDir first, second;
    testing::writePythonFiles(first.path(), 12000); // would ask the large-project question
    writeSmallProject(second.path());
    std::vector<std::optional<ScanProgress>> seen;
    store.scan(qpath(first.path()));
    store.scan(qpath(second.path()));
    // Connected after both `scan` calls, so what is recorded comes from the time when the second
    // scan was already the current one.
    QObject::connect(&store, &ProjectStore::scanProgressChanged, [&] { seen.push_back(store.scanProgress()); });
    ASSERT_TRUE(waitForEnd());
    testing::spinEventLoop(300ms); // give the superseded scan time to misbehave
    EXPECT_EQ(store.scanState().kind, Kind::ready);
    // The first folder holds 12000 files, enough for the question; none was asked because that
    // scan was superseded before it got there.
    EXPECT_TRUE(dialogs.askedCounts.empty());
    EXPECT_EQ(store.ir()->symbols.size(), 3u);
    for (const auto& progress : seen) {
        if (progress && progress->currentPath) {
            // Relies on "pkg" being part of the first project's paths; the second has only a.py
            // and b.py at its root.
            EXPECT_EQ(progress->currentPath->find("pkg"), std::string::npos) << *progress->currentPath;
        }
    }
}

TEST_F(ProjectStoreTest, ARescanBuildsItsModelOnlyOnceTheOldOneIsFreed) {
    TempDir project;
    writeSmallProject(project.path());
    ASSERT_TRUE(scanAndWait(project.path()));
    // A weak pointer watches the old model without owning it. A shared one would keep it alive,
    // and the last check could not hold.
    const std::weak_ptr<const ProjectIR> old = store.ir();
    // Has to be in place before the re-scan, which gives up the old model: the disposal thread is
    // then already blocked when that model reaches it.
    DisposalGate gate;
    store.scan(qpath(project.path()));
    // Two tiny files are scanned in far less time than this, so a store still indexing afterwards
    // is waiting for the old model to be freed.
    testing::spinEventLoop(500ms);
    EXPECT_EQ(store.scanState().kind, Kind::indexing);
    EXPECT_FALSE(old.expired());
    gate.open();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(store.scanState().kind, Kind::ready);
    EXPECT_TRUE(old.expired());
}

TEST_F(ProjectStoreTest, CancelReturnsToIdleKeepingBaselineAndFilters) {
    TempDir project, other;
    testing::writePythonFiles(project.path(), 4000);
    writeSmallProject(other.path());
    ASSERT_TRUE(scanAndWait(other.path()));
    // The baseline is the scanned model's own export, so it is certain to decode into a valid
    // model.
    writeFile(other / "base.json", ProjectExport::projectIRJSON(*store.ir(), true));
    store.loadBaseline(qpath(other / "base.json"));
    ASSERT_TRUE(waitUntil([&] { return store.baselineIR() != nullptr; }));
    store.setSearchText(QStringLiteral("pkg"));
    store.setKindFilter(SymbolKind::method);

    store.scan(qpath(project.path()));
    // Waiting until discovery is over makes the cancel land in the middle of the work, with
    // progress published and files being processed.
    ASSERT_TRUE(waitUntil([&] { return store.scanProgress() && store.scanProgress()->phase != ScanPhase::discoveringFiles; }));
    store.cancelScan();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(store.scanState().kind, Kind::idle);
    EXPECT_FALSE(store.scanProgress());
    // The model of the earlier, finished scan does not come back: cancelling leaves no model at
    // all, while the baseline and both filters chosen by the user survive.
    EXPECT_FALSE(store.ir());
    EXPECT_TRUE(store.baselineIR());
    EXPECT_EQ(store.searchText(), "pkg");
    EXPECT_EQ(store.kindFilter(), SymbolKind::method);
}

TEST_F(ProjectStoreTest, LargeProjectQuestionThresholds) {
    TempDir project;
    // One file below the first threshold. Once the scan has moved past discovery the files are
    // counted, so a question would have been asked by then and the scan can be cancelled.
    testing::writePythonFiles(project.path(), 9999);
    store.scan(qpath(project.path()));
    ASSERT_TRUE(waitUntil([&] { return store.scanProgress() && store.scanProgress()->phase != ScanPhase::discoveringFiles; }));
    store.cancelScan();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(dialogs.askedCounts.empty()) << "9999 files are scanned without a question";

    const struct {
        int total;
        const char* title;
    } cases[] = {{10000, "Large project"}, {49999, "Large project"}, {50000, "Very large project"}};
    // Carried over between the cases so that each adds only the files it lacks: 1 to reach 10000,
    // then 39999 to reach 49999, then 1 to reach 50000.
    int written = 9999;
    for (const auto& c : cases) {
        for (; written < c.total; ++written)
            writeFile(project / "more" / ("x" + std::to_string(written) + ".py"), "def g():\n    pass\n");
        // The scripted dialogs live as long as the fixture, so an earlier case's count would
        // otherwise stay in the list compared below.
        dialogs.askedCounts.clear();
        store.scan(qpath(project.path()));
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(dialogs.askedCounts, std::vector<std::int64_t>{c.total});
        EXPECT_EQ(largeProjectQuestion(c.total).title.toStdString(), c.title);
        EXPECT_EQ(store.scanState().kind, Kind::idle) << "Cancel ends the scan";
    }
    EXPECT_EQ(largeProjectQuestion(50000).text,
              "This project contains 50000 source files. Scanning may take several minutes and use significant "
              "memory. Consider scanning a subdirectory or excluding more folders.");
    EXPECT_EQ(largeProjectQuestion(10000).text,
              "This project contains 10000 source files. Scanning may take a while. You can exclude folders (e.g. "
              "build outputs) to speed it up.");

    bool settingsOpened = false;
    QObject::connect(&store, &ProjectStore::settingsWindowRequested, [&] { settingsOpened = true; });
    // This answer also ends the scan without a model, but in addition it stores the "scanning" tab
    // and asks for the settings window. The folder still holds 50000 files from the last case.
    dialogs.largeProjectAnswer = LargeProjectAnswer::excludeMore;
    store.scan(qpath(project.path()));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(store.scanState().kind, Kind::idle);
    EXPECT_TRUE(settingsOpened);
    EXPECT_EQ(PreferencesManager::text(SettingsKey::preferencesSelectedTab), "scanning");
}

TEST_F(ProjectStoreTest, OpenQuestionIsWithdrawnWhenTheScanIsSuperseded) {
    TempDir big, small;
    testing::writePythonFiles(big.path(), 10000);
    writeSmallProject(small.path());
    // Without a scripted answer the question stays open, and the big scan waits on it until
    // another scan takes over.
    dialogs.largeProjectAnswer.reset();
    store.scan(qpath(big.path()));
    ASSERT_TRUE(waitUntil([&] { return !dialogs.askedCounts.empty(); }));
    ASSERT_TRUE(scanAndWait(small.path()));
    EXPECT_EQ(dialogs.withdrawn, 1);
    dialogs.answer(LargeProjectAnswer::excludeMore); // a late answer changes nothing
    testing::spinEventLoop(100ms);
    EXPECT_EQ(store.scanState().kind, Kind::ready);
    // Three symbols are the small project's a, b and c, so neither the big scan nor the late
    // answer has touched the published model.
    EXPECT_EQ(store.ir()->symbols.size(), 3u);
}

TEST_F(ProjectStoreTest, MissingFolderFailsNamingItAndRecordsNothing) {
    const QString gone = qpath(resources / "moved-away");
    store.scan(gone);
    // Checked without waiting: a missing folder is reported before `scan` returns, and no
    // background work is needed to find out.
    EXPECT_EQ(store.scanState(), ProjectStore::ScanState::failed("The folder \u201C" + gone + "\u201D does not exist."));
    EXPECT_TRUE(RecentProjectsManager::getRecents().isEmpty());
    // A failed scan leaves nothing on disk either, not even the application's data folder.
    EXPECT_FALSE(std::filesystem::exists(testing::ScopedTestHome().dataHome() / "Lanternmoth"));
    store.reset();
    EXPECT_EQ(store.scanState().kind, Kind::idle);
}

TEST_F(ProjectStoreTest, FirstLaunchScansTheSampleOnceAndKeepsItOutOfRecents) {
    writeSmallProject(resources / "SampleProject");
    store.performFirstLaunchIfNeeded();
    // The overlay is up as soon as the call returns, while the sample is still being scanned.
    EXPECT_TRUE(store.showOnboardingOverlay());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(store.scanState().kind, Kind::ready);
    // The sample lies inside the resource folder the store was given, and projects in there are
    // not recorded.
    EXPECT_TRUE(RecentProjectsManager::getRecents().isEmpty());
    store.reset();
    // `completeOnboarding` has not been called yet, so it is the once-per-run rule that stops this
    // second call, not a finished onboarding.
    store.performFirstLaunchIfNeeded();
    EXPECT_EQ(store.scanState().kind, Kind::idle) << "at most once per run";
    store.completeOnboarding();
    EXPECT_FALSE(store.showOnboardingOverlay());
    EXPECT_TRUE(PreferencesManager::flag(SettingsKey::hasCompletedOnboarding, false));
}

TEST_F(ProjectStoreTest, FirstLaunchRespectsTheFlags) {
    const struct {
        const char* key;
        bool value;
    } cases[] = {{"hasCompletedOnboarding", true}, {"showOnboardingOnLaunch", false}};
    writeSmallProject(resources / "SampleProject");
    for (const auto& c : cases) {
        // Each case starts from empty settings so that only its own flag can hold the launch back.
        // The store is new as well, because one store performs the first launch at most once.
        testing::clearSettings();
        QSettings().setValue(QString::fromLatin1(c.key), c.value);
        ProjectStore fresh(qpath(resources.path()));
        fresh.performFirstLaunchIfNeeded();
        EXPECT_EQ(fresh.scanState().kind, Kind::idle) << c.key;
        EXPECT_FALSE(fresh.showOnboardingOverlay()) << c.key;
    }
}

TEST_F(ProjectStoreTest, FirstLaunchWithoutSampleFails) {
    // The resource folder is empty here, so the failure is known before the call returns and no
    // overlay appears over it.
    store.performFirstLaunchIfNeeded();
    EXPECT_EQ(store.scanState(), ProjectStore::ScanState::failed("Bundled sample project not found in app resources."));
    EXPECT_FALSE(store.showOnboardingOverlay());
}

TEST_F(ProjectStoreTest, SiblingOfTheProgramFolderIsARecentProject) {
    // "/x/app-data" starts with the text "/x/app" but does not lie inside it.
    const std::filesystem::path sibling = resources.path().string() + "-data";
    writeSmallProject(sibling);
    ASSERT_TRUE(scanAndWait(sibling));
    EXPECT_EQ(RecentProjectsManager::getRecents(), QStringList{qpath(sibling)});
    std::filesystem::remove_all(sibling);
}

TEST_F(ProjectStoreTest, SelectionDepthAndCollapse) {
    // A selection made without a model is dropped, not kept for later: the event loop runs and
    // nothing is selected.
    store.select("ignored");
    testing::spinEventLoop(20ms);
    EXPECT_FALSE(store.selectedSymbolId()) << "no model yet";

    TempDir project;
    // The calls form two levels above f: b and c call it directly, and d calls c. The function
    // lone neither calls nor is called, which gives a selection with nothing around it.
    writeFile(project / "a.py", "def f():\n    pass\n");
    writeFile(project / "b.py", "from a import f\n\ndef b():\n    f()\n\ndef c():\n    f()\n");
    writeFile(project / "d.py", "from b import c\n\ndef d():\n    c()\n\ndef lone():\n    pass\n");
    ASSERT_TRUE(scanAndWait(project.path()));
    EXPECT_EQ(store.impactLevels(),
              (ImpactLevels{{1, {"b.py:b:function", "b.py:c:function"}}, {2, {"d.py:d:function"}}}));

    // The depth is clamped to the range 1 to 12, so 0 becomes 1 and 20 becomes 12. At depth 12
    // there are still just two levels, as the call graph ends at d.
    store.updateMaxDepth(0);
    EXPECT_EQ(store.config().maxDepth, 1);
    EXPECT_EQ(store.impactLevels().size(), 1u);
    store.updateMaxDepth(20);
    EXPECT_EQ(store.config().maxDepth, 12);
    EXPECT_EQ(store.impactLevels().size(), 2u);

    // Toggling acts on the current selection, which is still f from the scan; the second call
    // undoes the first.
    store.toggleCollapsedSelected();
    EXPECT_EQ(store.collapsedNodes(), std::set<std::string>{"a.py:f:function"});
    store.toggleCollapsedSelected();
    EXPECT_TRUE(store.collapsedNodes().empty());

    // Selections take effect from the event loop. Both calls are made before it runs, so the test
    // would catch the first one being applied last.
    store.select("d.py:d:function");
    store.select("d.py:lone:function");
    testing::spinEventLoop(20ms);
    EXPECT_EQ(store.selectedSymbolId(), "d.py:lone:function") << "the last selection stays";
    EXPECT_EQ(store.downstreamContext(), std::set<std::string>{});
    // An id the model does not contain is accepted as the selection; it simply has no impact
    // levels.
    store.select("not-in-model");
    testing::spinEventLoop(20ms);
    EXPECT_EQ(store.selectedSymbolId(), "not-in-model");
    EXPECT_TRUE(store.impactLevels().empty());
    store.clearSelection();
    testing::spinEventLoop(20ms);
    EXPECT_FALSE(store.selectedSymbolId());

    // 5 is within the range but is set on the store alone, not in the preferences. The next scan
    // reads the preferences again and brings back the default of 3.
    store.updateMaxDepth(5);
    ASSERT_TRUE(scanAndWait(project.path()));
    EXPECT_EQ(store.config().maxDepth, 3) << "a new scan takes the settings again";
}

TEST_F(ProjectStoreTest, FilteredSymbolIds) {
    EXPECT_TRUE(store.filteredSymbolIds().empty());
    TempDir project;
    writeFile(project / "m.py", "class Foo:\n    def run(self):\n        pass\n\ndef foo_helper():\n    pass\n");
    ASSERT_TRUE(scanAndWait(project.path()));
    // Search text is trimmed first, so blanks alone count as no search and every symbol is listed.
    store.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(store.filteredSymbolIds().size(), store.allSymbolIdsSorted().size());
    // With the blanks trimmed this is "Foo", matched without regard to case: it finds the class
    // Foo and foo_helper, but not the method run.
    store.setSearchText(QStringLiteral("  Foo  "));
    EXPECT_EQ(store.filteredSymbolIds(), (std::vector<std::string>{"m.py:Foo:class", "m.py:foo_helper:function"}));
    // An empty text removes the search, leaving the kind filter to decide alone.
    store.setSearchText({});
    store.setKindFilter(SymbolKind::method);
    EXPECT_EQ(store.filteredSymbolIds(), std::vector<std::string>{"m.py:run:method"});
}

TEST_F(ProjectStoreTest, BaselineLoadingAndDiff) {
    TempDir project;
    writeSmallProject(project.path());
    writeFile(project / "notjson.json", "{ nope");
    writeFile(project / "notmodel.json", R"({"projectId": 3})");
    // The old model shares only a with the scanned project. There g calls a; in the project b
    // calls a and c calls b, so g is removed and b and c are added.
    ProjectIR baseline = testing::makeModel({"a.py:a:function", "gone.py:g:function"}, {{"gone.py:g:function", "a.py:a:function"}});
    baseline.projectId = "p";
    writeFile(project / "base.json", ProjectExport::projectIRJSON(baseline, true));

    // Loaded before any scan, the baseline is kept and compared once a model exists. The diff is
    // then there as soon as the scan has ended, with no further wait.
    store.loadBaseline(qpath(project / "base.json"));
    ASSERT_TRUE(waitUntil([&] { return store.baselineIR() != nullptr; }));
    EXPECT_FALSE(store.diffResult()) << "no model yet";

    ASSERT_TRUE(scanAndWait(project.path()));
    ASSERT_TRUE(store.diffResult());
    EXPECT_EQ(store.diffResult()->removedSymbols, std::vector<std::string>{"gone.py:g:function"});
    EXPECT_EQ(store.diffResult()->addedSymbols, (std::vector<std::string>{"b.py:b:function", "b.py:c:function"}));
    EXPECT_TRUE(store.diffAddedEdges().contains({"b.py:b:function", "a.py:a:function"}));

    EXPECT_TRUE(store.blastRadiusDeltaCountsForSelection().empty()) << "diff mode is off";
    store.setDiffModeEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return !store.blastRadiusDeltaCountsForSelection().empty(); }));
    // Each entry is the level, the symbols gained and the symbols lost. Around a, level 1 gains b
    // and loses g, level 2 gains c, and level 3 has no change but is still listed because the
    // depth is 3.
    EXPECT_EQ(store.blastRadiusDeltaCountsForSelection(),
              (std::vector<ProjectStore::LevelCounts>{{1, 1, 1}, {2, 1, 0}, {3, 0, 0}}));

    const auto before = store.diffResult();
    for (const char* bad : {"notjson.json", "notmodel.json", "missing.json"}) {
        // Without this the wait below would end at once on the message of the file before.
        store.clearLastExportError();
        store.loadBaseline(qpath(project / bad));
        ASSERT_TRUE(waitUntil([&] { return store.lastExportError().has_value(); })) << bad;
        EXPECT_TRUE(store.lastExportError()->startsWith("Failed to load baseline: ")) << bad;
        // The prefix has 25 characters, so more than 26 means that at least two characters of
        // reason come after it.
        EXPECT_GT(store.lastExportError()->size(), 26) << "the reason follows";
        // A baseline that cannot be read leaves the one in use, and its diff, as they were.
        EXPECT_EQ(store.diffResult(), before) << bad;
    }
}

TEST_F(ProjectStoreTest, DeltaCountsArriveInTheBackgroundForTheCurrentSelectionOnly) {
    TempDir project;
    writeSmallProject(project.path());
    writeFile(project / "base.json",
              ProjectExport::projectIRJSON(testing::makeModel({"a.py:a:function", "gone.py:g:function"},
                                                              {{"gone.py:g:function", "a.py:a:function"}}),
                                           true));
    ASSERT_TRUE(scanAndWait(project.path()));
    store.loadBaseline(qpath(project / "base.json"));
    ASSERT_TRUE(waitUntil([&] { return store.baselineIR() != nullptr; }));
    // Computes the expected counts directly on this thread, with the store's depth at the time of
    // the call, so it stays right after `updateMaxDepth`.
    const auto countsOf = [&](const char* id) {
        return BaselineComparison::levelCounts(id, *store.baselineIR(), *store.ir(), store.config().maxDepth);
    };
    const auto shown = [&] { return store.blastRadiusDeltaCountsForSelection(); };
    ASSERT_EQ(store.selectedSymbolId(), "a.py:a:function");
    store.setDiffModeEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return shown() == countsOf("a.py:a:function"); }));
    // Guards the test itself: if both symbols had the same counts, a stale result could not be
    // told from the right one.
    ASSERT_NE(countsOf("a.py:a:function"), countsOf("b.py:b:function"));

    // Two selections in a row while the counts are held: neither the old selection's counts
    // nor the first new one's are ever shown, only the last one's once they arrive.
    std::vector<std::vector<ProjectStore::LevelCounts>> seen;
    QObject::connect(&store, &ProjectStore::blastRadiusDeltaCountsChanged, [&] { seen.push_back(shown()); });
    testing::HeldJobs held(store.comparisonJobs());
    // Set before the selections, because a count may start as soon as one is applied. Each of the
    // two selections starts its own, hence two.
    held.holdNext(2);
    store.select("b.py:c:function");
    store.select("b.py:b:function");
    ASSERT_TRUE(waitUntil([&] { return store.selectedSymbolId() == "b.py:b:function"; }));
    EXPECT_TRUE(shown().empty());
    ASSERT_TRUE(held.waitUntilHeld(2));
    held.release();
    ASSERT_TRUE(waitUntil([&] { return !shown().empty(); }));
    // The right counts are showing, but the superseded job may still be running. Waiting for every
    // job and then delivering what is posted gives a stale result its chance to appear in `seen`.
    ASSERT_TRUE(waitForJobsHolding(store.ir()));
    QCoreApplication::sendPostedEvents();
    // One empty step covers both selections, since the second finds the counts already cleared.
    // Then come b's counts, and nothing for c.
    EXPECT_EQ(seen, (std::vector<std::vector<ProjectStore::LevelCounts>>{{}, countsOf("b.py:b:function")}));

    seen.clear();
    // A new depth makes the shown counts stale, so they vanish at once and are counted again in
    // the background, now for a single level.
    store.updateMaxDepth(1);
    EXPECT_TRUE(shown().empty());
    ASSERT_TRUE(waitUntil([&] { return !shown().empty(); }));
    EXPECT_EQ(shown(), countsOf("b.py:b:function"));
    EXPECT_EQ(shown().size(), 1u);
    store.setDiffModeEnabled(false);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ProjectStoreTest, ABaselineLoadedDuringAScanIsDiffedInTheBackground) {
    TempDir project;
    writeSmallProject(project.path());
    const ProjectIR first = testing::makeModel({"a.py:a:function", "gone.py:g:function"},
                                               {{"gone.py:g:function", "a.py:a:function"}});
    const ProjectIR second = testing::makeModel({"b.py:b:function"});
    writeFile(project / "first.json", ProjectExport::projectIRJSON(first, true));
    writeFile(project / "second.json", ProjectExport::projectIRJSON(second, true));

    // The baseline lands while the re-scan waits to build its model, so the new model is diffed
    // after it is published; with a newer baseline chosen meanwhile, that one's diff stands.
    for (const bool newerBaseline : {false, true}) {
        ProjectStore fresh{qpath(resources.path())};
        ASSERT_TRUE(scanAndWait(fresh, project.path()));
        // Declared after `fresh`, so on an early exit it is destroyed first and opens before the
        // store waits for its jobs.
        DisposalGate gate;
        fresh.scan(qpath(project.path()));
        fresh.loadBaseline(qpath(project / "first.json"));
        ASSERT_TRUE(waitUntil([&] { return fresh.baselineIR() != nullptr; }));
        EXPECT_FALSE(fresh.diffResult()) << "no model while the scan runs";

        testing::HeldJobs held(fresh.comparisonJobs());
        // The hold must be set before the gate opens: from then on the scan can finish and start
        // the diff at any moment.
        held.holdNext();
        gate.open();
        ASSERT_TRUE(waitForEnd(fresh));
        ASSERT_EQ(fresh.scanState().kind, Kind::ready);
        ASSERT_TRUE(held.waitUntilHeld(1));
        EXPECT_FALSE(fresh.diffResult()) << "the diff is still being computed";

        const ProjectIR* expectedBaseline = &first;
        // Only one job is held, so the second baseline's diff runs freely and is published first.
        // Releasing the first diff afterwards must not replace it.
        if (newerBaseline) {
            fresh.loadBaseline(qpath(project / "second.json"));
            ASSERT_TRUE(waitUntil([&] { return fresh.diffResult().has_value(); }));
            expectedBaseline = &second;
        }
        held.release();
        // The held diff works on this model too, so once the store alone owns it, the late result
        // has been handled and the checks below are final.
        ASSERT_TRUE(waitForJobsHolding(fresh.ir())) << newerBaseline;
        ASSERT_TRUE(fresh.diffResult()) << newerBaseline;
        const ProjectDiffResult expected = ProjectDiff::diff(*expectedBaseline, *fresh.ir());
        EXPECT_EQ(*fresh.diffResult(), expected) << newerBaseline;
        EXPECT_EQ(fresh.diffAddedEdges().size(), expected.addedEdges.size()) << newerBaseline;
    }
}

TEST_F(ProjectStoreTest, TheLastOfTwoBaselineLoadsStands) {
    TempDir project;
    writeSmallProject(project.path());
    std::vector<std::string> ids;
    for (int i = 0; i < 60000; ++i)
        ids.push_back("big" + std::to_string(i) + ".py:f:function");
    writeFile(project / "large.json", ProjectExport::projectIRJSON(testing::makeModel(ids), true));
    writeFile(project / "small.json", ProjectExport::projectIRJSON(testing::makeModel({"a.py:a:function"}), true));

    // The large file takes a few hundred milliseconds to decode, the second choice almost none:
    // the second finishes first, and the first must not land over it when it ends.
    const struct {
        const char* second;
        // A later choice counts even when it fails: with missing.json the large file's load is
        // dropped as well, which leaves no baseline and an error message.
        std::size_t baselineSymbols; // 0: no baseline
        bool error;
    } cases[] = {{"small.json", 1, false}, {"missing.json", 0, true}};
    for (const auto& c : cases) {
        ProjectStore fresh{qpath(resources.path())};
        ASSERT_TRUE(scanAndWait(fresh, project.path()));
        fresh.loadBaseline(qpath(project / "large.json"));
        fresh.loadBaseline(qpath(project / c.second));
        EXPECT_TRUE(fresh.baselineLoading());
        // The baseline loads hold the current model while they run, so this waits for the large
        // file's load too, although its result is no longer wanted.
        ASSERT_TRUE(waitForJobsHolding(fresh.ir())) << c.second;
        EXPECT_FALSE(fresh.baselineLoading());
        EXPECT_EQ(fresh.baselineIR() ? fresh.baselineIR()->symbols.size() : 0, c.baselineSymbols) << c.second;
        EXPECT_EQ(fresh.lastExportError().has_value(), c.error) << c.second;
        if (c.baselineSymbols) {
            ASSERT_TRUE(fresh.diffResult());
            // The small baseline contains only a, so b and c are new. The large one would have
            // made a an added symbol as well.
            EXPECT_EQ(fresh.diffResult()->addedSymbols, (std::vector<std::string>{"b.py:b:function", "b.py:c:function"}));
        } else {
            EXPECT_FALSE(fresh.diffResult());
        }
    }
}

TEST_F(ProjectStoreTest, TheLastOfTwoExportsToOneFileStands) {
    TempDir large, small, out;
    testing::writePythonFiles(large.path(), 3000);
    writeSmallProject(small.path());
    ASSERT_TRUE(scanAndWait(large.path()));
    store.exportGraph(GraphExportFormat::json);
    // The callback of the save dialog belongs to the model current when the export was asked for.
    // Taking it out of the dialogs lets the test run it later, after other scans and as often as
    // needed.
    const auto exportLarge = std::move(dialogs.pendingExport);
    ASSERT_TRUE(scanAndWait(small.path()));
    store.exportGraph(GraphExportFormat::json);
    const auto exportSmall = std::move(dialogs.pendingExport);
    // A format the exporter does not know fails at once, before anything is written.
    store.exportGraph(static_cast<GraphExportFormat>(99));
    const auto exportSmallFailing = std::move(dialogs.pendingExport);

    const fs::path target = out / "graph.json";
    const struct {
        const char* name;
        // A reference is enough, as the callbacks above outlive this table.
        const std::function<void(const QString&)>& second;
        std::optional<QString> error;
    } cases[] = {{"small", exportSmall, std::nullopt},
                 {"failing small", exportSmallFailing, QStringLiteral("Unknown export format")}};
    for (const auto& c : cases) {
        writeFile(target, "previous");
        store.clearLastExportError();
        // Both exports are started without running the event loop in between, so the second is
        // asked for while the first is still in progress.
        exportLarge(qpath(target)); // thousands of symbols: it ends well after the second
        c.second(qpath(target));
        ASSERT_TRUE(waitUntil([&] { return !store.exportInProgress(); })) << c.name;
        EXPECT_EQ(store.lastExportError(), c.error) << c.name;
        const std::string written = testing::readFile(target);
        // The later export decides even when it fails: the file keeps its previous content and
        // does not receive the large model. When it succeeds, the file holds the small project's
        // three symbols.
        if (c.error)
            EXPECT_EQ(written, "previous") << c.name;
        else
            EXPECT_EQ(decodeProjectIR(written).symbols.size(), 3u) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1) << "no temporary left";
    }
}

TEST_F(ProjectStoreTest, ExportWritesAtomicallyAndReportsFailures) {
    TempDir project;
    writeSmallProject(project.path());
    ASSERT_TRUE(scanAndWait(project.path()));

    // An export does not create missing folders: it fails with a message naming the path and
    // leaves the disk as it was.
    store.exportGraphTo(GraphExportFormat::json, qpath(project / "no-such-folder" / "out.json"));
    ASSERT_TRUE(waitUntil([&] { return !store.exportInProgress() && store.lastExportError(); }));
    EXPECT_TRUE(store.lastExportError()->contains("no-such-folder"));
    EXPECT_FALSE(std::filesystem::exists(project / "no-such-folder"));

    store.exportGraphTo(GraphExportFormat::json, qpath(project / "out.json"));
    // The message of the failed export is not cleared by the test; the wait ends only once the
    // successful one has removed it.
    ASSERT_TRUE(waitUntil([&] { return !store.exportInProgress() && !store.lastExportError(); }));
    const ProjectIR back = decodeProjectIR(testing::readFile(project / "out.json"));
    EXPECT_EQ(back.symbols, store.ir()->symbols);
    for (const auto& entry : std::filesystem::directory_iterator(project.path()))
        EXPECT_EQ(entry.path().filename().string().find(".out.json"), std::string::npos) << "temporary left behind";
}

TEST_F(ProjectStoreTest, ExportKeepsTheModelOfWhenItStarted) {
    TempDir project, other;
    writeSmallProject(project.path());
    writeFile(other / "z.py", "def z():\n    pass\n");
    ASSERT_TRUE(scanAndWait(project.path()));
    store.exportGraph(GraphExportFormat::dot);
    ASSERT_TRUE(dialogs.pendingExport);
    // This scan replaces the store's model, so an export that read it only after the dialog closed
    // would write z.py.
    ASSERT_TRUE(scanAndWait(other.path())); // while the save dialog is open
    dialogs.pendingExport(qpath(project / "graph.dot"));
    ASSERT_TRUE(waitUntil([&] { return !store.exportInProgress(); }));
    const std::string dot = testing::readFile(project / "graph.dot");
    EXPECT_NE(dot.find("a.py:a:function"), std::string::npos);
    EXPECT_EQ(dot.find("z.py"), std::string::npos);
}

TEST_F(ProjectStoreTest, DroppedUrls) {
    const struct {
        QList<QUrl> urls;
        std::optional<QString> expected;
    } cases[] = {
        {{}, std::nullopt},
        {{QUrl("https://example.com/x")}, std::nullopt},
        {{QUrl("https://example.com/x"), QUrl::fromLocalFile("/tmp/a/../b/"), QUrl::fromLocalFile("/tmp/c")},
         QStringLiteral("/tmp/b")},
    };
    // The web address is skipped and the first local file wins over the later /tmp/c. Its path is
    // cleaned on the way, so /tmp/a/../b/ becomes /tmp/b without the trailing slash.
    for (const auto& c : cases)
        EXPECT_EQ(ProjectStore::extractFirstFileURL(c.urls), c.expected);
}

TEST_F(ProjectStoreTest, ChooserCancelledChangesNothing) {
    // An empty path stands for a cancelled chooser, and the store stays idle instead of reporting
    // a missing folder.
    dialogs.folder.clear();
    store.chooseProjectFolder();
    EXPECT_EQ(store.scanState().kind, Kind::idle);
    TempDir project;
    writeSmallProject(project.path());
    dialogs.folder = qpath(project.path());
    store.chooseProjectFolder();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(store.scanState().kind, Kind::ready);
}

} // namespace
} // namespace lanternmoth
