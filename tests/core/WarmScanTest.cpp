// A re-scan after the tree changed must give exactly the model a cold scan of the new tree
// gives, while files whose imports cannot have changed keep their records.
#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Cache/ProjectScanLock.h"
#include "support/ChildProcess.h"
#include "support/ModelPrinters.h"
#include "support/TempDir.h"
#include "SymbolScanner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include <atomic>
#include <functional>
#include <map>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

using Files = std::map<std::string, std::string>;

// One edit to a small project: the files it starts from and a function that edits the tree under
// the given root. Paths are relative to that root. A path in the untouched list has to be among
// the starting files, because its record is dated back right after the first scan and must exist
// by then.
struct TreeChange {
    const char* what;
    Files before;
    std::function<void(const fs::path& root)> change;
    /// Files whose records the warm scan must leave alone.
    std::vector<std::string> untouched;
};

void removeFile(const fs::path& path) { fs::remove(path); }

// The list is built on the first call and kept, so references to its entries stay valid. In the
// first case './util' resolves to util/index.ts until util.ts appears and takes precedence:
// main.ts then needs a new analysis, while other.ts, which imports only './main', and
// util/index.ts, which imports nothing, keep their records.
const std::vector<TreeChange>& treeChanges() {
    static const std::vector<TreeChange> changes = {
        {"JS: a file added that shadows the folder an import resolved to",
         {{"main.ts", "import { helper } from './util';\nexport function run() { helper(); }\n"},
          {"util/index.ts", "export function helper() {}\n"},
          {"other.ts", "import { run } from './main';\nfunction go() { run(); }\n"}},
         [](const fs::path& root) { writeFile(root / "util.ts", "export function helper() {}\n"); },
         {"other.ts", "util/index.ts"}},
        {"JS: an import target deleted",
         {{"main.ts", "import { helper } from './util';\nexport function run() { helper(); }\n"},
          {"util.ts", "export function helper() {}\n"},
          {"other.ts", "function go() { run(); }\n"}},
         [](const fs::path& root) { removeFile(root / "util.ts"); },
         {"other.ts"}},
        {"JS: a failed import's target created",
         {{"main.ts", "import { helper } from './lib/helpers';\nexport function run() { helper(); }\n"},
          {"other.ts", "function go() {}\n"}},
         [](const fs::path& root) { writeFile(root / "lib/helpers/index.js", "export function helper() {}\n"); },
         {"other.ts"}},
        {"JS: a file renamed",
         {{"main.ts", "import { helper } from './util';\nexport function run() { helper(); }\n"},
          {"app.ts", "import { helper } from './tools';\nfunction start() { helper(); }\n"},
          {"util.ts", "export function helper() {}\n"},
          {"other.ts", "function go() {}\n"}},
         [](const fs::path& root) { fs::rename(root / "util.ts", root / "tools.ts"); },
         {"other.ts"}},
        {"JS: a mapped import whose target appears",
         {{"tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/*", "gen/*"]}}})"},
          {"main.ts", "import { api } from '@/api';\nexport function run() { api(); }\n"},
          {"gen/api.ts", "export function api() {}\n"},
          {"other.ts", "function go() {}\n"}},
         [](const fs::path& root) { writeFile(root / "src/api.ts", "export function api() {}\n"); },
         {"other.ts", "gen/api.ts"}},
        {"Python: a package added that shadows a module",
         {{"main.py", "import util\nfrom util import helper\ndef run():\n    helper()\n"},
          {"util.py", "def helper():\n    pass\n"},
          {"other.py", "def go():\n    pass\n"}},
         [](const fs::path& root) { writeFile(root / "util/__init__.py", "def helper():\n    pass\n"); },
         {"other.py", "util.py"}},
        {"Python: an import target deleted",
         {{"pkg/__init__.py", ""},
          {"pkg/logging.py", "def create_logger():\n    pass\n"},
          {"pkg/sansio/__init__.py", ""},
          {"pkg/sansio/app.py", "from ..logging import create_logger\ndef make():\n    create_logger()\n"},
          {"pkg/other.py", "def go():\n    pass\n"}},
         [](const fs::path& root) { removeFile(root / "pkg/logging.py"); },
         {"pkg/other.py", "pkg/sansio/__init__.py"}},
        {"Python: a failed import's target created",
         {{"main.py", "from .helpers import h\nimport tools\ndef run():\n    h()\n"},
          {"other.py", "def go():\n    pass\n"}},
         [](const fs::path& root) {
             // Both of main.py's imports failed before, one relative and one absolute, and both
             // find a target after this one change.
             writeFile(root / "helpers.py", "def h():\n    pass\n");
             writeFile(root / "tools.py", "");
         },
         {"other.py"}},
        {"Python: a file renamed",
         {{"main.py", "from helpers import h\ndef run():\n    h()\n"},
          {"app.py", "from tools import h\ndef start():\n    h()\n"},
          {"helpers.py", "def h():\n    pass\n"},
          {"other.py", "def go():\n    pass\n"}},
         [](const fs::path& root) { fs::rename(root / "helpers.py", root / "tools.py"); },
         {"other.py"}},
        {"Python: a package __init__.py added",
         {{"main.py", "import pkg\nfrom pkg import mod\ndef run():\n    mod()\n"},
          {"pkg/mod.py", "def mod():\n    pass\n"},
          {"other.py", "def go():\n    pass\n"}},
         [](const fs::path& root) { writeFile(root / "pkg/__init__.py", "def mod():\n    pass\n"); },
         {"other.py", "pkg/mod.py"}},
        {"Python: a package __init__.py removed",
         {{"main.py", "import pkg\nfrom pkg import thing\ndef run():\n    thing()\n"},
          {"pkg/__init__.py", "def thing():\n    pass\n"},
          {"other.py", "def go():\n    pass\n"}},
         [](const fs::path& root) { removeFile(root / "pkg/__init__.py"); },
         {"other.py"}},
    };
    return changes;
}

// The parameter is an index into treeChanges(), so each change runs as a test of its own with a
// fresh home and project folder.
class WarmScanTest : public ::testing::TestWithParam<std::size_t> {
protected:
    // Declared first, so it is set up before the scanner exists and is taken down last.
    ScopedTestHome home;
    TempDir root;
    SymbolScanner scanner = SymbolScanner::withDefaultPlugins();

    // Every scan passes the same arguments, which leaves the tree and the state of the cache as
    // the things that vary between the models compared.
    ProjectIR scan() {
        ProjectIR model = scanner.scanProject(root.path(), LanternmothConfig::defaultConfig(), 2, 3, std::nullopt);
        model.lastScan = 0;
        return model;
    }
    fs::path recordFile(const std::string& relPath) { return *ProjectCache::fileRecordURL(root.path(), relPath); }
};

} // namespace

// Scans three times: the starting tree to fill the cache, the changed tree with that cache, and
// the changed tree again with the cache cleared. The last model is the reference for the second.
// All three use the same root, so paths and ids are comparable.
TEST_P(WarmScanTest, GivesTheModelOfAColdScan) {
    const TreeChange& change = treeChanges()[GetParam()];
    SCOPED_TRACE(change.what);
    for (const auto& [relPath, text] : change.before) writeFile(root / relPath, text);
    const ProjectIR before = scan();
    // A record written again gets the current time, so a day's distance tells it from a kept one
    // even where file times are coarse.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Must follow the first scan, which creates the records, and precede the warm scan, which is
    // the one under test.
    for (const std::string& relPath : change.untouched) fs::last_write_time(recordFile(relPath), longAgo);

    change.change(root.path());
    const ProjectIR warm = scan();
    for (const std::string& relPath : change.untouched)
        EXPECT_EQ(fs::last_write_time(recordFile(relPath)), longAgo) << relPath << " was analysed again";
    // Only after the write times have been read, since clearing the cache takes the records away.
    ProjectCache::clearAll();
    const ProjectIR cold = scan();

    // If neither symbols nor diagnostics differed, a warm scan that ignored the change would pass
    // as well.
    EXPECT_NE(before.symbols == cold.symbols && before.diagnostics == cold.diagnostics, true)
        << "the change must make a difference";
    EXPECT_EQ(warm.symbols, cold.symbols);
    EXPECT_EQ(warm.diagnostics, cold.diagnostics);
    EXPECT_EQ(warm.projectId, cold.projectId);
}

// Makes one test for each index from 0 to size - 1, so a case added to the list runs without a
// change here.
INSTANTIATE_TEST_SUITE_P(TreeChanges, WarmScanTest, ::testing::Range<std::size_t>(0, treeChanges().size()));

TEST(WarmScanLedger, ARecordRewrittenByAnUnfinishedScanIsNotVouchedForByTheOlderLedger) {
    // The first scan stores the ledger while util.ts exists. With util.ts gone, the second scan
    // re-analyses main.ts (a failed import now) and is cancelled before it stores its ledger.
    // Once util.ts is back, the old ledger's answers hold again, but main.ts's record is not
    // the one it vouched for.
    ScopedTestHome home;
    TempDir root;
    SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    writeFile(root / "main.ts", "import { helper } from './util';\nexport function run() { helper(); }\n");
    writeFile(root / "util.ts", "export function helper() {}\n");
    // Has no part in the import; it gives the cancelled scan work beyond main.ts.
    writeFile(root / "zzz.ts", "function last() {}\n");
    auto scan = [&](const ScanProgressCallback& progress = {}, const ScanCancelCallback& cancel = {}) {
        ProjectIR model = scanner.scanProject(root.path(), {}, 1, 1, std::nullopt, progress, cancel);
        model.lastScan = 0;
        return model;
    };
    const ProjectIR first = scan();
    // The import of './util' resolves at first, so a diagnostic in the last model could only come
    // from the time when util.ts was away.
    ASSERT_TRUE(first.diagnostics.empty());
    // Renaming there and back returns the very same file, with its content and modification time,
    // so util.ts itself gives the last scan no hint that anything happened.
    fs::rename(root / "util.ts", root / "util.kept");
    // Set by the progress callback and read by the cancel callback, which may run on different
    // threads. It stays true once set, so later progress on other files cannot withdraw the
    // cancellation.
    std::atomic<bool> mainDone = false;
    EXPECT_THROW(scan([&](const ScanProgress& p) { mainDone = mainDone || p.currentPath == "main.ts"; },
                      [&] { return mainDone.load(); }),
                 SymbolScannerError);
    fs::rename(root / "util.kept", root / "util.ts");
    const ProjectIR again = scan();
    // Reusing main.ts's record from the cancelled scan would bring its failed import into this
    // model and make it differ from the first.
    EXPECT_EQ(again.symbols, first.symbols);
    EXPECT_EQ(again.diagnostics, first.diagnostics);
}

TEST(WarmScanLedger, ReadsBackWhatItStoresAndKnowsNothingWhenDamaged) {
    ProbeLedger ledger;
    const fs::path root = "/project";
    // The third probe repeats the first. Repeats are kept, which is why three probes are expected
    // after decoding, not two.
    ledger.add("a.py", 7, {{"/project/b.py", true}, {"/elsewhere/c.py", false}, {"/project/b.py", true}}, root);
    ledger.add("d.py", 9, {}, root);
    const std::string bytes = ledger.encode();
    ProbeLedger back = ProbeLedger::decode(bytes);
    ASSERT_EQ(back.fileCount(), 2u);
    const ProbeLedger::Entry* entry = back.find("a.py");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->recordDigest, 7u);
    ASSERT_EQ(entry->probes.size(), 3u);
    // A probe holds a path number in its upper bits and the answer in its lowest. Path number 5
    // with the answer true is 5 * 2 + 1 = 11; 11 >> 1 gives 5 back and 11 & 1 gives 1. Paths under
    // the root follow the project to a new root, so /project/b.py reads as /moved/b.py, while a
    // path outside it stays as it was.
    EXPECT_EQ(back.pathAt(entry->probes[0] >> 1, "/moved"), fs::path("/moved/b.py"));
    EXPECT_EQ(back.pathAt(entry->probes[1] >> 1, "/moved"), fs::path("/elsewhere/c.py"));
    EXPECT_EQ(entry->probes[0] & 1, 1u);
    EXPECT_EQ(entry->probes[1] & 1, 0u);
    // Damage is all or nothing: a ledger cut anywhere here, even by its last byte, decodes to no
    // entries instead of the ones that were still whole. One byte too many has the same effect.
    for (std::size_t cut : {std::size_t(0), std::size_t(5), bytes.size() / 2, bytes.size() - 1})
        EXPECT_EQ(ProbeLedger::decode(bytes.substr(0, cut)).fileCount(), 0u) << cut;
    EXPECT_EQ(ProbeLedger::decode(bytes + "x").fileCount(), 0u);
    // A probe count far beyond the bytes that follow.
    std::string huge = bytes;
    // The count of d.py lies behind its four-byte name and a 64-bit value, so 4 + 8 = 12 bytes
    // after the name starts. It is 0 in the stored ledger and becomes 4294967295, which decoding
    // must reject.
    const std::size_t countAt = bytes.find("d.py") + 4 + sizeof(std::uint64_t);
    huge.replace(countAt, sizeof(std::uint32_t), "\xff\xff\xff\xff");
    EXPECT_EQ(ProbeLedger::decode(huge).fileCount(), 0u);
}

TEST(WarmScanLedger, AnUnfinishedScansLedgerKeepsTheOlderEntriesOfFilesItHasNotAnalysed) {
    const fs::path root = "/project";
    ProbeLedger older;
    // a.py is in both ledgers, d.py only in the older one and e.py only in the fresh one, which
    // covers an entry replaced, one carried over and one added.
    older.add("a.py", 1, {{"/project/old.py", true}}, root);
    older.add("d.py", 2, {{"/project/unused-by-a.py", false}, {"/project/shared.py", true}}, root);
    ProbeLedger fresh;
    fresh.add("a.py", 3, {{"/project/shared.py", false}}, root);
    fresh.add("e.py", 4, {}, root);

    // The merge exists only as encoded bytes, so it is decoded to be looked at. Where both ledgers
    // know a file, the entry of the one being encoded wins.
    const ProbeLedger merged = ProbeLedger::decode(fresh.encodeWithEntriesOf(older));
    ASSERT_EQ(merged.fileCount(), 3u);
    EXPECT_EQ(merged.pathCount(), 3u) << "a path only the replaced entry of a.py used is dropped";
    // Compares paths, not path numbers, because the merged ledger may number them differently from
    // its sources. The file asked for must have an entry.
    auto probesOf = [&](const std::string& relPath) {
        std::vector<std::pair<fs::path, bool>> probes;
        for (std::uint32_t probe : merged.find(relPath)->probes) probes.emplace_back(merged.pathAt(probe >> 1, root), probe & 1);
        return probes;
    };
    EXPECT_EQ(merged.find("a.py")->recordDigest, 3u);
    EXPECT_EQ(probesOf("a.py"), (std::vector<std::pair<fs::path, bool>>{{"/project/shared.py", false}}));
    EXPECT_EQ(merged.find("d.py")->recordDigest, 2u);
    // shared.py is true here but false for a.py: each entry keeps the answers its own analysis
    // got, and the fresh answer does not spill over into the older entry.
    EXPECT_EQ(probesOf("d.py"),
              (std::vector<std::pair<fs::path, bool>>{{"/project/unused-by-a.py", false}, {"/project/shared.py", true}}));
    EXPECT_EQ(merged.find("e.py")->recordDigest, 4u);
}

namespace {

/// The inode of every record file: a record written again is a new file under the old name.
std::map<fs::path, ino_t> recordInodes(const fs::path& root) {
    std::map<fs::path, ino_t> inodes;
    // The empty relative path serves only to reach the folder that holds the records. At least one
    // scan must have created it, or the iterator throws.
    for (const auto& entry : fs::directory_iterator(ProjectCache::fileRecordURL(root, "")->parent_path())) {
        struct stat info {};
        // A file that is gone between the listing and this call is left out.
        if (stat(entry.path().c_str(), &info) == 0) inodes.emplace(entry.path(), info.st_ino);
    }
    return inodes;
}

} // namespace

TEST(WarmScanLedger, AScanCancelledHalfWayHasItsRecordsReusedByTheNext) {
    ScopedTestHome home;
    TempDir root;
    constexpr int kFiles = 40;
    // The imports form a ring: m0 takes f1 from m1, and m39 takes f0 from m0, as (39 + 1) % 40 is
    // 0. Each file also imports an ext module that no file provides, so every record rests on both
    // found and failed lookups.
    for (int i = 0; i < kFiles; ++i) {
        const std::string n = std::to_string(i), next = std::to_string((i + 1) % kFiles);
        writeFile(root / ("m" + n + ".py"), "from m" + next + " import f" + next + "\nimport ext" + n + "\n\ndef f" + n +
                                                "():\n    f" + next + "()\n");
    }
    SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    auto scan = [&](const ScanProgressCallback& progress = {}, const ScanCancelCallback& cancel = {}) {
        ProjectIR model = scanner.scanProject(root.path(), {}, 4, 2, std::nullopt, progress, cancel);
        model.lastScan = 0;
        return model;
    };
    // Turns true once 20 of the 40 files are processed and then stays true, whatever order the
    // progress reports arrive in.
    std::atomic<bool> halfWay = false;
    EXPECT_THROW(scan([&](const ScanProgress& p) { halfWay = halfWay || p.processed >= kFiles / 2; },
                      [&] { return halfWay.load(); }),
                 SymbolScannerError);
    const std::map<fs::path, ino_t> written = recordInodes(root.path());
    // The cancelled scan must leave at least the 20 records it had reported, but not all 40, or
    // the next scan would have nothing left to analyse.
    ASSERT_GE(written.size(), std::size_t(kFiles / 2));
    ASSERT_LT(written.size(), std::size_t(kFiles)) << "the scan was not cut short";

    const ProjectIR full = scan();
    const std::map<fs::path, ino_t> after = recordInodes(root.path());
    // at() throws if a record has vanished, so a kept record has to be both present and the same
    // file.
    for (const auto& [record, inode] : written)
        EXPECT_EQ(after.at(record), inode) << record << " was written again";
    // Comes after the inode comparison, and forces the last scan to analyse every file for a
    // reference model.
    ProjectCache::clearAll();
    const ProjectIR cold = scan();
    EXPECT_EQ(full.symbols, cold.symbols);
    EXPECT_EQ(full.diagnostics, cold.diagnostics);
}

TEST(WarmScanLedger, TemporariesOfAKilledScanAreRemovedByTheNextButNotWhileAnotherRuns) {
    ScopedTestHome home;
    TempDir root;
    writeFile(root / "main.py", "def main():\n    pass\n");
    SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    auto scan = [&] { scanner.scanProject(root.path(), {}, 200, 4, std::nullopt); };
    // Creates the cache folders, so the leftovers can be written beside real files.
    scan();
    const fs::path files = ProjectCache::fileRecordURL(root.path(), "")->parent_path();
    // One leftover lies among the records and one in the folder above, each named after a real
    // file with a temporary suffix.
    const fs::path leftovers[] = {files / (sha256Hex("main.py") + ".json.tmp-0123456789abcdef"),
                                  files.parent_path() / "probes.bin.tmp-fedcba9876543210"};
    {
        ProjectScanLock running(root.path()); // another scan of the project, still writing
        // The child takes the lock while this process holds it too, so scans share it. SIGKILL
        // runs no destructors, which leaves the files behind as a real kill would.
        ChildProcess killed([&](int) {        // and one killed while it wrote
            ProjectScanLock scanning(root.path());
            for (const fs::path& leftover : leftovers) writeFile(leftover, "cut short");
            raise(SIGKILL);
            return 0;
        });
        // Waiting first makes sure that the leftovers are written before the next scan looks for
        // them.
        ASSERT_EQ(killed.wait().signal, SIGKILL);
        scan();
        // With another scan still holding the lock, a temporary may be one that it is writing, so
        // none may be removed.
        for (const fs::path& leftover : leftovers) EXPECT_TRUE(fs::exists(leftover)) << leftover;
    }
    // The outer lock ended with the block above, so this scan runs alone and may clear the
    // leftovers.
    scan();
    for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
    // The clearing must spare the finished record, whose name begins like the leftover's.
    EXPECT_TRUE(ProjectCache::loadFile(root.path(), "main.py"));
    for (const auto& entry : fs::directory_iterator(files.parent_path()))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}
