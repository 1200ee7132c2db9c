/*
 * Runs whole project scans with a fake plugin on temporary trees and checks progress reports,
 * reuse of cached records, cancellation, and the call edges found by linking. The fixture gives a
 * test its own home, project root, plugin and scanner, which then live through all scans of that
 * test. Because the plugin's analysis counter keeps adding up, tests take its value before a scan
 * and compare the difference: zero means that the records were reused. Tests that need a cold scan
 * after an earlier one clear the cache first.
 */
#include "Cache/ProjectCache.h"
#include "support/FakePlugin.h"
#include "support/TempDir.h"
#include "SymbolScanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

// Keeps a copy of each progress report in order of arrival. The vector has no lock, so this relies
// on the scanner not sending two reports at the same time.
struct Recorder {
    std::vector<ScanProgress> reports;
    ScanProgressCallback callback() {
        // The callback holds a pointer to this recorder, so the recorder has to outlive the scan
        // that uses it.
        return [this](const ScanProgress& p) { reports.push_back(p); };
    }
    // Filters by phase and keeps the order of arrival, so an index into the result is the position
    // within that phase.
    std::vector<ScanProgress> phase(ScanPhase phase) const {
        std::vector<ScanProgress> out;
        for (const auto& r : reports)
            if (r.phase == phase) out.push_back(r);
        return out;
    }
};

/// A ring of files, each calling and importing the next.
void writeCallRing(const fs::path& root, int files) {
    for (int i = 0; i < files; ++i) {
        // The modulo closes the ring: with 40 files f0 refers to f1 and f39 refers back to f0.
        // Each file therefore has one outgoing and one incoming call, and a lost edge shows when
        // the symbols are compared.
        const std::string next = "f" + std::to_string((i + 1) % files);
        writeFile(root / ("f" + std::to_string(i) + ".py"), "import " + next + " " + next + ".py\ncall " + next + "\n");
    }
}

class ScannerTest : public ::testing::Test {
protected:
    ScopedTestHome home;
    TempDir root;
    // Must stay declared before the scanner, whose initializer copies this pointer; members are
    // initialized in order of declaration. Tests keep using it to set delays and to read the
    // counters.
    std::shared_ptr<FakePlugin> plugin = std::make_shared<FakePlugin>("fake", std::vector<std::string>{"py"});
    SymbolScanner scanner{{plugin}};

    void writeSources(int count) {
        // Spreads the files over at most seven folders, so file 9 becomes "d2/f9.py". The files
        // are empty, yet the tests expect one symbol for each.
        for (int i = 0; i < count; ++i) writeFile(root / ("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".py"), "");
    }
    // Without a recorder the scanner gets an empty callback, which it must accept. The cache
    // outlives the call, so a second scan() in a test normally starts from the records of the
    // first.
    ProjectIR scan(Recorder* recorder = nullptr, std::int64_t batch = 200, std::int64_t parallel = 4,
                   std::optional<std::int64_t> known = std::nullopt, const LanternmothConfig& config = {}) {
        return scanner.scanProject(root.path(), config, batch, parallel, known,
                                   recorder ? recorder->callback() : ScanProgressCallback{});
    }
    // Dereferences the optional without a check, so it may be used only while a cache folder is
    // available.
    fs::path recordFile(const std::string& relPath) { return *ProjectCache::fileRecordURL(root.path(), relPath); }
};

} // namespace

TEST_F(ScannerTest, BatchesStreamParsingReportsOverTheWholeScan) {
    writeSources(450);
    Recorder recorder;
    // With 450 files and a batch size of 200 the scan takes batches of 200, 200 and 50. The
    // counter must run on from 1 to 450 across them instead of starting over, and the total is the
    // whole project from the first parsing report on.
    ProjectIR model = scan(&recorder, 200, 4);
    EXPECT_EQ(model.symbols.size(), 450u);
    auto parsing = recorder.phase(ScanPhase::parsing);
    ASSERT_EQ(parsing.size(), 450u);
    for (std::size_t i = 0; i < parsing.size(); ++i) {
        // Holds although up to four files are analysed at once: reports must arrive in the order
        // of their counts, whichever file finishes first.
        EXPECT_EQ(parsing[i].processed, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(parsing[i].total, 450);
    }
    EXPECT_EQ(recorder.reports.front().phase, ScanPhase::discoveringFiles);
    EXPECT_EQ(recorder.reports.back().phase, ScanPhase::savingCache);
    EXPECT_EQ(recorder.reports.back().processed, 450);
    EXPECT_TRUE(recorder.phase(ScanPhase::hashing).empty());
    EXPECT_LE(plugin->maxRunning.load(), 4);
}

TEST_F(ScannerTest, DegenerateBatchAndParallelismStillScanEverything) {
    writeSources(12);
    // The delay makes analyses overlap when they are allowed to, so the peak measured at the end
    // is meaningful.
    plugin->delay = std::chrono::milliseconds(2);
    for (std::int64_t batch : {0, -3, 1, 5}) {
        // Without clearing, the later rounds would be served from records and their batch size
        // would not be tried on real analyses.
        ProjectCache::clearAll();
        EXPECT_EQ(scan(nullptr, batch, 3).symbols.size(), 12u) << batch;
    }
    ProjectCache::clearAll();
    // The plugin keeps the highest number seen so far, and the rounds above ran with three at a
    // time. It is reset so that the last check sees only the scan with parallelism 0, which must
    // work on one file at a time.
    plugin->maxRunning = 0;
    EXPECT_EQ(scan(nullptr, 200, 0).symbols.size(), 12u);
    EXPECT_EQ(plugin->maxRunning.load(), 1);
}

TEST_F(ScannerTest, AnEmptyFolderSendsThreeReportsAndStoresMetadata) {
    Recorder recorder;
    ProjectIR model = scan(&recorder);
    ASSERT_EQ(recorder.reports.size(), 3u);
    EXPECT_EQ(recorder.reports[0].phase, ScanPhase::discoveringFiles);
    // The total is 1 even with no files, so a reader dividing by it does not divide by zero. The
    // closing report then says 1 of 1.
    EXPECT_EQ(recorder.reports[0].total, 1);
    EXPECT_FALSE(recorder.reports[0].currentPath);
    EXPECT_EQ(recorder.reports[1].phase, ScanPhase::linking);
    EXPECT_EQ(recorder.reports[1].processed, 0);
    EXPECT_EQ(recorder.reports[2].phase, ScanPhase::savingCache);
    EXPECT_EQ(recorder.reports[2].processed, 1);
    EXPECT_TRUE(model.symbols.empty());
    EXPECT_TRUE(model.diagnostics.empty());
    auto meta = ProjectCache::loadMeta(root.path());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->schema, 3);
}

TEST_F(ScannerTest, AKnownCountOfZeroIsReportedAsOneAndNeverClamped) {
    writeSources(3);
    Recorder recorder;
    // A known count is taken as the total in place of the real number of files, and 0 is raised to
    // 1. The processed count is not held down to it, so parsing and linking both end at 3 of 1.
    scan(&recorder, 200, 4, 0);
    for (const auto& r : recorder.reports) EXPECT_EQ(r.total, 1);
    auto parsing = recorder.phase(ScanPhase::parsing);
    ASSERT_EQ(parsing.size(), 3u);
    EXPECT_EQ(parsing.back().processed, 3);
    auto linking = recorder.phase(ScanPhase::linking);
    // Three files give four linking reports: the opening one at 0, which an empty folder sends
    // too, and then one for each file.
    ASSERT_EQ(linking.size(), 4u);
    EXPECT_EQ(linking.back().processed, 3);
    EXPECT_TRUE(linking.back().currentPath);
}

TEST_F(ScannerTest, ASecondScanReusesEveryRecord) {
    writeFile(root / "a.py", "call b\nmissing zz\n");
    writeFile(root / "b.py", "call a\n");
    ProjectIR first = scan();
    // An unchanged write time shows that the second scan did not write the record again, which the
    // analysis counter alone could not tell.
    auto stamp = fs::last_write_time(recordFile("a.py"));
    int analysed = plugin->analyses;
    ProjectIR second = scan();
    EXPECT_EQ(plugin->analyses, analysed);
    EXPECT_EQ(fs::last_write_time(recordFile("a.py")), stamp);
    EXPECT_EQ(first.symbols, second.symbols);
    // The unresolved "zz" must be reported again although a.py is not analysed a second time, so
    // the diagnostics have to come from the stored record.
    EXPECT_EQ(first.diagnostics, second.diagnostics);
    EXPECT_EQ(second.symbols.at("a.py:a:function").refsOut, (std::set<std::string>{"b.py:b:function"}));
    EXPECT_EQ(second.symbols.at("a.py:a:function").refsIn, (std::set<std::string>{"b.py:b:function"}));
}

TEST_F(ScannerTest, KeyChangesEmptyTheProjectCache) {
    writeSources(2);
    // The steps build on one another: each scan meets the cache and files left by the step before,
    // so their order matters. "what" names the step in a failure, and "before" changes the files
    // ahead of the scan.
    struct Step {
        const char* what;
        LanternmothConfig config;
        std::function<void()> before;
        bool reanalyses;
    };
    LanternmothConfig ab{{"x/**", "y/**"}, 3, std::nullopt};
    LanternmothConfig ba{{"y/**", "x/**"}, 3, std::nullopt};
    LanternmothConfig baEmpty{{"y/**", "x/**"}, 3, std::vector<std::string>{}};
    // The cache key goes by form, not meaning. Swapped exclude patterns, an empty language list
    // instead of none, and "{ }" instead of "{}" each cause new analyses, though they would select
    // and resolve the same.
    Step steps[] = {
        {"first scan", ab, [] {}, true},
        {"unchanged", ab, [] {}, false},
        {"exclude order", ba, [] {}, true},
        {"enabledLanguages absent to empty", baEmpty, [] {}, true},
        {"tsconfig added", baEmpty, [&] { writeFile(root / "tsconfig.json", "{}"); }, true},
        {"tsconfig unchanged", baEmpty, [] {}, false},
        {"tsconfig edited", baEmpty, [&] { writeFile(root / "tsconfig.json", "{ }"); }, true},
        {"tsconfig removed", baEmpty, [&] { fs::remove(root / "tsconfig.json"); }, true},
        {"jsconfig added", baEmpty, [&] { writeFile(root / "jsconfig.json", "{}"); }, true},
    };
    for (auto& step : steps) {
        step.before();
        int before = plugin->analyses;
        scanner.scanProject(root.path(), step.config, 200, 4, std::nullopt);
        // Two is the number of source files: a changed key has to analyse both again, an unchanged
        // key neither.
        EXPECT_EQ(plugin->analyses - before, step.reanalyses ? 2 : 0) << step.what;
    }
}

TEST_F(ScannerTest, AnOlderSchemaEmptiesTheCache) {
    writeSources(2);
    scan();
    auto meta = *ProjectCache::loadMeta(root.path());
    // Only the stored schema number is altered; the records stay as the first scan left them. The
    // next scan must still discard them and write the metadata back with schema 3.
    meta.schema = 2;
    ProjectCache::saveMeta(meta, root.path());
    int before = plugin->analyses;
    scan();
    EXPECT_EQ(plugin->analyses - before, 2);
    EXPECT_EQ(ProjectCache::loadMeta(root.path())->schema, 3);
}

TEST_F(ScannerTest, CancellingWhileABatchIsInWorkEndsWithCancelled) {
    writeSources(40);
    plugin->delay = std::chrono::milliseconds(5);
    std::atomic<bool> cancelled = false;
    auto progress = [&](const ScanProgress& p) {
        if (p.phase == ScanPhase::parsing && p.processed == 3) cancelled = true;
    };
    try {
        // All 40 files fit in one batch of 200, so the cancel has to be noticed inside a batch and
        // not just between two. The delay leaves most files unfinished when the third report sets
        // the flag.
        scanner.scanProject(root.path(), {}, 200, 2, std::nullopt, progress, [&] { return cancelled.load(); });
        FAIL() << "expected a cancellation";
    } catch (const SymbolScannerError& e) {
        EXPECT_EQ(e.kind(), SymbolScannerError::Case::cancelled);
    }
    EXPECT_LT(plugin->analyses.load(), 40);
}

TEST_F(ScannerTest, AFileGoneBeforeItsStepEndsTheScanNamingIt) {
    // One folder: its listing is read before the first file is analysed.
    for (const char* name : {"a.py", "b.py", "c.py"}) writeFile(root / name, "");
    auto progress = [&](const ScanProgress& p) {
        if (p.phase == ScanPhase::parsing && p.processed == 1)
            for (const char* name : {"a.py", "b.py", "c.py"}) fs::remove(root / name);
    };
    try {
        scanner.scanProject(root.path(), {}, 1, 1, std::nullopt, progress);
        FAIL() << "expected a read error";
    } catch (const fs::filesystem_error& e) {
        EXPECT_NE(std::string(e.what()).find(".py"), std::string::npos) << e.what();
    }
}

TEST_F(ScannerTest, WithoutACacheFolderEveryCallEdgeIsStillFound) {
    writeFile(root / "a.py", "call b\n");
    writeFile(root / "b.py", "call a\n");
    writeFile(home.home() / "blocker", "a file where the data folder should be");
    // The variable now names a regular file, so no folder can be created beneath it. The assertion
    // that follows makes sure the scan really runs without a cache.
    setenv("XDG_DATA_HOME", (home.home() / "blocker").c_str(), 1);
    ASSERT_FALSE(ProjectCache::cacheRootURL());
    ProjectIR model = scan();
    ASSERT_EQ(model.symbols.size(), 2u);
    EXPECT_EQ(model.symbols.at("a.py:a:function").refsOut, (std::set<std::string>{"b.py:b:function"}));
    EXPECT_EQ(model.symbols.at("b.py:b:function").refsOut, (std::set<std::string>{"a.py:a:function"}));
}

TEST_F(ScannerTest, ACacheClearedBeforeLinkingLosesNoCallEdge) {
    writeCallRing(root.path(), 40);
    const ProjectIR cold = scan();
    ASSERT_EQ(cold.symbols.at("f0.py:f0:function").refsOut, std::set<std::string>{"f1.py:f1:function"});
    // Makes the second scan analyse everything anew, so its records are fresh when the callback
    // deletes them.
    ProjectCache::clearAll();
    bool cleared = false;
    // The settings window's "Clear Cache" pressed the moment linking starts.
    const ProjectIR model = scanner.scanProject(root.path(), {}, 200, 4, std::nullopt, [&](const ScanProgress& p) {
        // Linking sends several reports; the flag limits the clearing to the first, before the
        // edges are put together.
        if (p.phase == ScanPhase::linking && !cleared) {
            cleared = true;
            ProjectCache::clearAll();
        }
    });
    ASSERT_TRUE(cleared);
    EXPECT_EQ(model.symbols, cold.symbols);
}

TEST_F(ScannerTest, RecordsThatCouldNotBeWrittenKeepTheirCallEdges) {
    writeCallRing(root.path(), 60);
    const ProjectIR cold = scan();
    // The records are gone, and a folder stands where every other one would go, so that
    // replacing it fails.
    for (int i = 0; i < 60; ++i) {
        const fs::path record = recordFile("f" + std::to_string(i) + ".py");
        // The record has to go first, since a folder cannot be created where a file stands. Even
        // numbers then get a folder and odd ones stay free, so failed and successful writes mix
        // within each batch of 8.
        fs::remove(record);
        if (i % 2 == 0)
            fs::create_directory(record);
    }
    const int before = plugin->analyses.load();
    const ProjectIR model = scanner.scanProject(root.path(), {}, 8, 4, std::nullopt, {});
    EXPECT_EQ(model.symbols, cold.symbols);
    // Linking took the calls of the unwritten records from memory, not from a second analysis.
    EXPECT_EQ(plugin->analyses.load() - before, 60);
    // The obstacle is still there, so the write for f0 did fail during the scan, while f1 was
    // stored as usual.
    EXPECT_TRUE(fs::is_directory(recordFile("f0.py")));
    EXPECT_TRUE(ProjectCache::loadFile(root.path(), "f1.py"));
}

TEST_F(ScannerTest, ACancelWhileRecordsAreWrittenLeavesACacheTheNextScanTrusts) {
    writeCallRing(root.path(), 80);
    const ProjectIR cold = scan();
    // Removes the records of the cold scan, so that whatever the last scan reuses was written by
    // the cancelled one.
    ProjectCache::clearAll();
    std::atomic<bool> cancelled = false;
    auto progress = [&](const ScanProgress& p) {
        // With batches of 16, the twentieth report falls in the second batch: one batch is
        // complete and the other is partly done when the cancel comes.
        if (p.phase == ScanPhase::parsing && p.processed == 20) cancelled = true;
    };
    EXPECT_THROW(scanner.scanProject(root.path(), {}, 16, 4, std::nullopt, progress, [&] { return cancelled.load(); }),
                 SymbolScannerError);
    ASSERT_TRUE(cancelled);
    // Every write handed to the writer ended before the scan did: no temporary is left behind.
    for (const auto& entry : fs::directory_iterator(recordFile("f0.py").parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    const int before = plugin->analyses.load();
    EXPECT_EQ(scan().symbols, cold.symbols);
    // The records of the 20 files reported before the cancel are on disk and reused, not
    // analysed again; writes still in flight at the cancel may or may not have landed.
    EXPECT_LE(plugin->analyses.load() - before, 80 - 20);
}

TEST_F(ScannerTest, DiagnosticsComeOutSortedWhateverTheFinishingOrder) {
    writeFile(root / "b.py", "missing x\n");
    writeFile(root / "a.py", "missing z\nmissing y\n");
    writeFile(root / "B.py", "missing q\n");
    ProjectIR model = scan(nullptr, 200, 3);
    std::vector<std::string> order;
    for (const auto& d : model.diagnostics) order.push_back(d.importerPath + " " + d.importPath);
    // Sorted by importing path, then by import, comparing bytes: "B.py" precedes "a.py" because
    // capitals come first, and "y" precedes "z" although the file lists them the other way round.
    EXPECT_EQ(order, (std::vector<std::string>{"B.py q", "a.py y", "a.py z", "b.py x"}));
}

TEST_F(ScannerTest, AFileLongInWorkIsNamedWhileItIsWorkedOn) {
    writeFile(root / "a.py", "");
    writeFile(root / "slow.py", "sleep 1600\n");
    Recorder recorder;
    // Two workers are needed so that a.py can finish while slow.py is still in work; the two files
    // then give three parsing reports.
    scan(&recorder, 200, 2);
    auto parsing = recorder.phase(ScanPhase::parsing);
    ASSERT_EQ(parsing.size(), 3u);
    EXPECT_EQ(parsing[0].currentPath, "a.py");
    // Named once, after a second in work, with the count of files finished so far.
    EXPECT_EQ(parsing[1].currentPath, "slow.py");
    EXPECT_EQ(parsing[1].processed, 1);
    EXPECT_EQ(parsing[2].currentPath, "slow.py");
    EXPECT_EQ(parsing[2].processed, 2);
}
