// The analysis cache across crashes and damage: scans killed at many points, and caches damaged
// by hand, must leave only records that decode, and the next scan must give exactly the model
// of a scan from an empty cache.

#include "Cache/ProjectCache.h"
#include "SymbolScanner.h"
#include "support/ChildProcess.h"
#include "support/ModelPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <thread>
#include <unistd.h>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

constexpr int kFiles = 30;

/// Python and TypeScript files that call and import each other in a ring, with external
/// imports for diagnostics and a few large files whose records take a while to write.
void makeProject(const fs::path& root) {
    for (int i = 0; i < kFiles; ++i) {
        // The modulo closes the ring: file 29 imports from and calls into file 0.
        const std::string n = std::to_string(i), next = std::to_string((i + 1) % kFiles);
        writeFile(root / ("m" + n + ".py"), "from m" + next + " import f" + next + "\nimport ext" + n +
                                                "\n\ndef f" + n + "():\n    f" + next + "()\n    helper()\n\n"
                                                "class C" + n + ":\n    def g" + n + "(self):\n        f" + n + "()\n");
        writeFile(root / "src" / ("t" + n + ".ts"), "import { h" + next + " } from './t" + next + "';\nimport x from 'pkg" +
                                                        n + "';\nexport function h" + n + "() { h" + next + "(); k" + n +
                                                        "(); }\nconst k" + n + " = () => h" + n + "();\n");
    }
    // Three files of 600 functions give 1800 symbols. The function names repeat from file to file,
    // but the ids differ by path.
    for (int big = 0; big < 3; ++big) {
        std::string text;
        for (int f = 0; f < 600; ++f) text += "def big" + std::to_string(f) + "():\n    helper()\n";
        writeFile(root / ("big" + std::to_string(big) + ".py"), text);
    }
    writeFile(root / "helpers.py", "def helper():\n    pass\n");
}

ProjectIR scan(const fs::path& root, const ScanProgressCallback& progress = {}) {
    return SymbolScanner::withDefaultPlugins().scanProject(root, LanternmothConfig{}, 16, 4, std::nullopt, progress);
}

void expectSameModel(const ProjectIR& actual, const ProjectIR& expected, const std::string& when) {
    EXPECT_EQ(actual.symbols, expected.symbols) << when;
    EXPECT_EQ(actual.diagnostics, expected.diagnostics) << when;
}

// The record path for an empty file name is built only for its parent, the folder that holds the
// records.
fs::path filesFolder(const fs::path& root) { return ProjectCache::fileRecordURL(root, "")->parent_path(); }
fs::path metaFile(const fs::path& root) { return filesFolder(root).parent_path() / "meta.json"; }

/// Every record file decodes, and so does "meta.json" when it is there. A write cut short may
/// leave its temporary sibling behind, which is not a record.
void expectOnlyCompleteRecords(const fs::path& root, const std::string& when) {
    // A scan killed early may not have made the folder yet. With the error code the iterator then
    // starts at its end instead of throwing, and there is nothing to check.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(filesFolder(root), ec)) {
        // Only the last dot counts: 0123.json.tmp-99-7 has the extension .tmp-99-7 and is skipped.
        if (entry.path().extension() != ".json") continue;
        EXPECT_TRUE(ProjectCache::loadRecord(entry.path())) << when << ": " << entry.path() << " is torn";
    }
    if (fs::exists(metaFile(root))) {
        EXPECT_TRUE(ProjectCache::loadMeta(root)) << when << ": meta.json is torn";
    }
}

/// Whatever temporaries killed scans left, a scan after them removes.
void expectNoTemporaries(const fs::path& root, const std::string& when) {
    // Covers both the folder of meta.json and the records folder. These iterators throw if a
    // folder is missing, so the check belongs after a completed scan.
    for (const fs::path& folder : {filesFolder(root).parent_path(), filesFolder(root)})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << when << ": " << entry.path();
}

/// Scans in a child process that is killed at a chosen moment.
ChildProcess::Outcome scanUntilKilled(const fs::path& root, const std::function<void()>& killer,
                                      const std::function<void(const ScanProgress&)>& progress = {}) {
    // The child writes to the same cache on disk that the parent uses, so whatever it had stored
    // when it died is what the parent then inspects.
    ChildProcess child([&](int) {
        scan(root, progress);
        return 0;
    });
    // Without a killer the progress callback has to end the child, or the scan runs to its end.
    // With one, the kill may come after the scan has finished, so the outcome need not be a
    // signal.
    if (killer) {
        killer();
        child.kill();
    }
    return child.wait();
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        makeProject(project_.path());
        {
            // This home lives only for the block, which keeps the cache of these scans apart from
            // the one under home_ that the tests work on.
            ScopedTestHome clean;
            reference_ = scan(project_.path());
            // A second scan, now over a filled cache, counts the progress reports. The count is
            // the upper bound for the kill points.
            scan(project_.path(), [&](const ScanProgress&) { ++reports_; });
            // Timed once the process is warm, as the forked scans will be.
            ProjectCache::clearAll();
            auto start = std::chrono::steady_clock::now();
            scan(project_.path());
            coldScanTime_ = std::chrono::steady_clock::now() - start;
        }
        // The big files alone hold 1800 functions, so a larger count shows that symbols from the
        // small files are in the reference too. Comparing against an empty reference would prove
        // little.
        ASSERT_GT(reference_.symbols.size(), 1800u);
        ASSERT_FALSE(reference_.diagnostics.empty());
    }

    const fs::path& root() const { return project_.path(); }

    TempDir project_;
    ScopedTestHome home_;
    ProjectIR reference_;
    /// How long a scan from an empty cache takes.
    std::chrono::steady_clock::duration coldScanTime_{};
    int reports_ = 0;
};

} // namespace

TEST_F(CrashSafety, ScansKilledAtAnyReportLeaveARecoverableCache) {
    // Kill points are 1, 5, 9 and so on up to the number of reports. Rounds 0 to 3 share one
    // cache: it is cleared before the kill at 1, and the rescan follows the kill at 13.
    for (int round = 0, killAt = 1; killAt <= reports_; ++round, killAt += 4) {
        // Each scan starts from what the killed one before it left; every fourth from nothing.
        if (round % 4 == 0) ProjectCache::clearAll();
        // The child counts in its own copy of this variable, so the parent's stays at 0.
        int seen = 0;
        ChildProcess::Outcome outcome = scanUntilKilled(root(), {}, [&](const ScanProgress&) {
            // SIGKILL cannot be caught, so no destructor or cleanup runs and the files stay as
            // they were at that report.
            if (++seen == killAt) raise(SIGKILL);
        });
        const std::string when = "killed at report " + std::to_string(killAt);
        ASSERT_EQ(outcome.signal, SIGKILL) << when;
        expectOnlyCompleteRecords(root(), when);
        if (round % 4 == 3) {
            expectSameModel(scan(root()), reference_, "rescan, " + when);
            expectNoTemporaries(root(), "rescan, " + when);
        }
    }
    // The rounds need not end on a full group of four, so one more scan checks what the last kills
    // left.
    expectSameModel(scan(root()), reference_, "after the killed scans");
    expectOnlyCompleteRecords(root(), "after the rescan");
    expectNoTemporaries(root(), "after the rescan");
}

TEST_F(CrashSafety, ScansKilledAtRandomMomentsLeaveARecoverableCache) {
    // The fixed seed repeats the sequence of draws, though the delays also depend on the measured
    // scan time.
    std::mt19937 random(20240611);
    // Delays range from an immediate kill to the length of a whole cold scan.
    std::uniform_int_distribution<std::int64_t> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(coldScanTime_).count());
    for (int round = 0; round < 32; ++round) {
        // Every other scan starts from what the killed one before it left.
        if (round % 2 == 0) ProjectCache::clearAll();
        const std::chrono::microseconds after(delay(random));
        // The outcome is not checked, because a scan that starts from a partly filled cache can
        // finish before its delay is over.
        scanUntilKilled(root(), [&] { std::this_thread::sleep_for(after); });
        const std::string when = "killed after " + std::to_string(after.count()) + " us";
        expectOnlyCompleteRecords(root(), when);
        // Rounds 7, 15, 23 and 31 are odd, so the rescan meets a cache that two scans in a row
        // have worked on since it was cleared.
        if (round % 8 == 7) {
            expectSameModel(scan(root()), reference_, "rescan, " + when);
            expectNoTemporaries(root(), "rescan, " + when);
        }
    }
}

namespace {

using Damage = std::function<void(const fs::path& root)>;

/// Applies `change` to every record file.
Damage everyRecord(const std::function<void(const fs::path& record)>& change) {
    // Captures change by copy, since the returned function runs after the argument is gone. The
    // folder is listed only when the damage is applied, by which time a scan has filled it.
    return [change](const fs::path& root) {
        for (const auto& entry : fs::directory_iterator(filesFolder(root))) change(entry.path());
    };
}

void replaceWithFolder(const fs::path& path) {
    fs::remove(path);
    fs::create_directory(path);
    // fs::remove deletes only empty folders, so the file inside keeps a simple remove from
    // clearing the path for a new file.
    writeFile(path / "inside", "x");
}

} // namespace

TEST_F(CrashSafety, DamagedCachesGiveTheModelOfACleanScan) {
    // Has the 64 digits of a SHA-256 hash, so the edited record keeps its form and only the value
    // is wrong.
    const std::string otherHash(64, 'a');
    const std::vector<std::pair<std::string, Damage>> damages = {
        {"records cut in half", everyRecord([](const fs::path& record) {
             fs::resize_file(record, fs::file_size(record) / 2);
         })},
        {"records emptied", everyRecord([](const fs::path& record) { fs::resize_file(record, 0); })},
        {"records that are not records", everyRecord([](const fs::path& record) { writeFile(record, "[null]"); })},
        {"records with bytes that are not UTF-8", everyRecord([](const fs::path& record) {
             std::string text = readFile(record);
             // The key with its quotes and colon is 12 characters long, so the first two
             // characters of the hash are overwritten. The length stays the same, and neither 0xff
             // nor 0xfe can occur in UTF-8.
             text.replace(text.find("\"fileHash\":\"") + 12, 2, "\xff\xfe");
             writeFile(record, text);
         })},
        {"records edited to another fileHash", everyRecord([&](const fs::path& record) {
             CachedFileResult stored = *ProjectCache::loadRecord(record);
             stored.fileHash = otherHash;
             // Symbols and calls are emptied so that reusing the record would show up as a gap in
             // the model.
             stored.symbols.clear();
             stored.calls.clear();
             ASSERT_TRUE(ProjectCache::saveRecord(stored, record));
         })},
        {"records swapped between files", [](const fs::path& root) {
             std::vector<fs::path> records;
             for (const auto& entry : fs::directory_iterator(filesFolder(root))) records.push_back(entry.path());
             std::sort(records.begin(), records.end());
             std::string first = readFile(records.front());
             // Shifts the contents by one place: A, B, C become B, C, A, with A saved beforehand.
             // Each file then holds a complete record, but one made for another source file.
             for (std::size_t i = 0; i + 1 < records.size(); ++i) writeFile(records[i], readFile(records[i + 1]));
             writeFile(records.back(), first);
         }},
        {"a record replaced by a folder", [](const fs::path& root) {
             replaceWithFolder(*ProjectCache::fileRecordURL(root, "helpers.py"));
         }},
        {"garbage meta.json", [](const fs::path& root) { writeFile(metaFile(root), "\x01{\"schema\":"); }},
        {"meta.json of another shape", [](const fs::path& root) { writeFile(metaFile(root), "{\"schema\":\"3\"}"); }},
        {"meta.json replaced by a folder", [](const fs::path& root) { replaceWithFolder(metaFile(root)); }},
        {"the records folder replaced by a file", [](const fs::path& root) {
             const fs::path files = filesFolder(root);
             fs::remove_all(files);
             writeFile(files, "not a folder");
         }},
        {"temporary files left by a crash", [](const fs::path& root) {
             writeFile(filesFolder(root) / "0123.json.tmp-99-7", "{\"fileH");
             // The += appends to the file name without a separator, so this temporary lies right
             // beside the real record of m1.py.
             writeFile(*ProjectCache::fileRecordURL(root, "m1.py") += ".tmp-99-8", "");
         }},
    };
    for (const auto& [name, damage] : damages) {
        // Each damage starts from a complete, freshly written cache. Some need that, as they load
        // a record and dereference the result without a check.
        ProjectCache::clearAll();
        scan(root());
        damage(root());
        expectSameModel(scan(root()), reference_, name);
        // The second scan reads what the first one stored while recovering, so a bad record
        // written back would show here.
        expectSameModel(scan(root()), reference_, name + ", scanned twice");
    }
}

// Records stored under a "meta.json" that no longer loads may come from another key: here the
// path mapping changed while the metadata was damaged, and the old records must not be reused.
TEST(DamagedCacheMetadata, NeverVouchesForRecordsOfAnotherKey) {
    TempDir project;
    writeFile(project / "src/main.ts", "import { api } from '@/api';\nexport function main() { api(); }\n");
    writeFile(project / "src/lib/api.ts", "export function api() {}\n");
    // Both api.ts files define api, so the name alone is ambiguous and the path mapping decides
    // which one main links to.
    writeFile(project / "alt/api.ts", "export function api() {}\n");
    writeFile(project / "tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/lib/*"]}}})");
    ScopedTestHome home;
    ASSERT_EQ(scan(project.path()).symbols.at("src/main.ts:main:function").refsOut,
              std::set<std::string>{"src/lib/api.ts:api:function"});

    for (const std::string damage : {"garbage", ""}) {
        writeFile(project / "tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["alt/*"]}}})");
        // Fills the cache with records made while @/ pointed to alt. The mapping is then set back
        // with the sources unchanged, so reusing those records would link main to alt/api.ts
        // instead of src/lib/api.ts.
        scan(project.path());
        writeFile(project / "tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/lib/*"]}}})");
        if (damage.empty()) fs::remove(metaFile(project.path()));
        else writeFile(metaFile(project.path()), damage);
        ProjectIR rescanned = scan(project.path());
        ProjectIR clean;
        {
            // A separate home gives this scan no earlier records to draw on.
            ScopedTestHome empty;
            clean = scan(project.path());
        }
        expectSameModel(rescanned, clean, damage.empty() ? "meta.json removed" : "meta.json garbled");
    }
}
