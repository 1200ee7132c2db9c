/*
 * Exercises the on-disk cache of per-file results and project metadata through real files. A
 * record travels from saveFile through a temporary into a JSON file named by the hash of its
 * relative path, below a folder named by the hash of the project root, and comes back through
 * loadFile or loadRecord. The cache finds its root through the environment, so tests that need
 * another root change the variables for a scope. Besides round trips, the tests cover damaged
 * records, failed saves, symbolic links in the cache folders and many threads writing at once.
 */
#include "Cache/ProjectCache.h"

#include "Cache/Hashing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace lanternmoth {
namespace {

using lanternmoth::testing::readFile;
using lanternmoth::testing::ScopedTestHome;
using lanternmoth::testing::TempDir;
using lanternmoth::testing::writeFile;
namespace fs = std::filesystem;

const fs::path kProject = "/work/app";

// By default symbols, imports, calls and diagnostics each get one entry or more, so that equality
// after a round trip covers them. The imports are listed b before a, while the exact-text test
// expects a first.
CachedFileResult sampleRecord(const std::string& hash = "abc", int symbolCount = 1) {
    CachedFileResult record;
    record.fileHash = hash;
    for (int i = 0; i < symbolCount; ++i)
        record.symbols.push_back(
            Symbol{"src/a.ts:main" + std::to_string(i) + ":function", SymbolKind::function, {1, 1, 3, 2}, {}, {}});
    record.imports = {{"b", "src/y.ts"}, {"a", "src/x.ts"}};
    record.calls = {{"src/a.ts:main0:function", "helper"}};
    record.diagnostics = {{"src/a.ts", "lodash", ResolutionDiagnostic::Reason::externalModule, std::nullopt}};
    return record;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

/// Sets or clears one environment variable for a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv and unsetenv may invalidate the pointer that
        // getenv returned.
        if (const char* previous = std::getenv(name)) saved_ = previous;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    // Empty means the variable was unset, and the destructor then unsets it again; a variable that
    // was set to an empty string is held as an empty string.
    std::optional<std::string> saved_;
};

/// The name of the first file created in `folder` while `work` runs.
std::optional<std::string> firstCreatedIn(const fs::path& folder, const std::function<void()>& work) {
    // Non-blocking, so that the read below returns at once instead of hanging when the work
    // creates nothing.
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return std::nullopt;
    // The watch is in place before the work starts, and the kernel queues events until they are
    // read, so even a file that is gone again by then is reported.
    work();
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = read(watch, buffer, sizeof buffer);
    close(watch);
    if (n < static_cast<ssize_t>(sizeof(inotify_event))) return std::nullopt;
    // Events are queued in order, so the one at the start of the buffer is the first file. Its
    // name follows the header and is null-terminated.
    return std::string(reinterpret_cast<const inotify_event*>(buffer)->name);
}

/// The name with its last run of digits counted up by one: where a counter would go next.
std::string countedUp(std::string name) {
    std::size_t end = name.find_last_of("0123456789");
    if (end == std::string::npos) return name + "1";
    // If the digits reach back to the start of the name, the search gives npos and adding one
    // wraps to 0. For x-12-9.t the run is the 9 alone, and the result is x-12-10.t.
    std::size_t start = name.find_last_not_of("0123456789", end) + 1;
    return name.substr(0, start) + std::to_string(std::stoull(name.substr(start, end + 1 - start)) + 1) +
           name.substr(end + 1);
}

class ProjectCacheTest : public ::testing::Test {
protected:
    // Expects that a cache root can be had, since the optional is dereferenced directly; the test
    // with a blocked root calls fileRecordURL itself.
    fs::path recordFile(std::string_view relPath) const { return *ProjectCache::fileRecordURL(kProject, relPath); }

    ScopedTestHome home;
};

TEST_F(ProjectCacheTest, CacheRootLivesInTheDataFolderAndClearingLeavesItPresentAndEmpty) {
    const fs::path expected = home.dataHome() / "Lanternmoth" / "cache" / "v2";
    ASSERT_EQ(ProjectCache::cacheRootURL(), expected);
    EXPECT_TRUE(fs::is_directory(expected));

    ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
    ASSERT_TRUE(ProjectCache::saveMeta({3, "key", 1.5}, "/work/other"));
    ProjectCache::clearAll();

    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(fs::is_empty(expected));
    EXPECT_FALSE(ProjectCache::loadFile(kProject, "src/a.ts"));
    EXPECT_FALSE(ProjectCache::loadMeta("/work/other"));
}

TEST_F(ProjectCacheTest, DataFolderFallsBackToHomeUnlessTheSettingIsAbsolute) {
    struct Case {
        const char* xdgDataHome;
        bool homeSet;
        std::optional<fs::path> expectedData;
    };
    const fs::path homeData = home.home() / ".local" / "share";
    const Case cases[] = {
        {nullptr, true, homeData},
        {"", true, homeData},
        {"relative/data", true, homeData},
        {nullptr, false, std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedVariable homeVariable("HOME", c.homeSet ? home.home().c_str() : nullptr);
        const auto root = ProjectCache::cacheRootURL();
        SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
        if (c.expectedData) {
            EXPECT_EQ(root, *c.expectedData / "Lanternmoth" / "cache" / "v2");
        } else {
            EXPECT_FALSE(root);
            EXPECT_FALSE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
        }
    }
}

TEST_F(ProjectCacheTest, RecordsAreNamedByHashesAndRootsThatStandardizeAlikeShareAFolder) {
    const fs::path file = recordFile("src/a.ts");
    EXPECT_EQ(file.filename(), sha256Hex("src/a.ts") + ".json");
    EXPECT_EQ(file.parent_path().filename(), "files");
    EXPECT_EQ(file.parent_path().parent_path().filename(), sha256Hex("/work/app"));

    // Both spellings reduce to /work/app, this one by dropping app/.. and the next by dropping the
    // doubled slash and the dot, so they hash to the same folder.
    ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), "/work/app/../app", "src/a.ts"));
    EXPECT_EQ(ProjectCache::loadFile("/work//app/./", "src/a.ts"), sampleRecord());
    EXPECT_EQ(ProjectCache::fileRecordURL("/work/app/../app", "src/a.ts"), file);
}

TEST_F(ProjectCacheTest, RecordsAreWrittenCompactWithEveryObjectsMembersSorted) {
    ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
    // The diagnostic's empty optional leaves no member behind, not even a null.
    EXPECT_EQ(readFile(recordFile("src/a.ts")),
              R"({"calls":[{"calleeName":"helper","callerId":"src/a.ts:main0:function"}],)"
              R"("diagnostics":[{"importPath":"lodash","importerPath":"src/a.ts","reason":"externalModule"}],)"
              R"("fileHash":"abc","imports":{"a":"src/x.ts","b":"src/y.ts"},)"
              R"("symbols":[{"id":"src/a.ts:main0:function","kind":"function",)"
              R"("range":{"endCol":2,"endLine":3,"startCol":1,"startLine":1},"refsIn":[],"refsOut":[]}]})");
}

TEST_F(ProjectCacheTest, UnusableRecordFilesLoadAsNothing) {
    ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), kProject, "valid.ts"));
    const std::string valid = readFile(recordFile("valid.ts"));
    std::string badKind = valid;
    // The numbers 17 and, below, 16 are the lengths of the searched texts, quotes included, so
    // each replacement swaps one whole member and the JSON stays well formed. The load then has to
    // fail on the meaning, not on the syntax.
    badKind.replace(badKind.find("\"kind\":\"function\""), 17, "\"kind\":\"lambda\"");
    std::string corrupted = valid;
    corrupted.replace(corrupted.find("\"fileHash\":\"abc\""), 16, "\"fileHash\":12345");

    const std::pair<const char*, std::string> cases[] = {
        {"empty object", "{}"},
        {"unknown kind word", badKind},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"wrong member type", corrupted},
        {"not JSON", "\x01garbage"},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : cases) {
        writeFile(recordFile("src/a.ts"), bytes);
        EXPECT_FALSE(ProjectCache::loadFile(kProject, "src/a.ts")) << what;
    }
    fs::remove(recordFile("src/a.ts"));
    EXPECT_FALSE(ProjectCache::loadFile(kProject, "src/a.ts")) << "missing file";
}

TEST_F(ProjectCacheTest, ARecordReadInPartsGivesThosePartsAsAWholeReadDoes) {
    const CachedFileResult whole = sampleRecord("abc", 3);
    ASSERT_TRUE(ProjectCache::saveFile(whole, kProject, "src/a.ts"));
    const fs::path file = recordFile("src/a.ts");

    // A part that was not asked for comes back empty, while the file hash is present either way.
    CachedFileResult forMerging = whole;
    forMerging.imports.clear();
    forMerging.calls.clear();
    EXPECT_EQ(ProjectCache::loadRecord(file, RecordParts::symbolsAndDiagnostics), forMerging);
    CachedFileResult forLinking = whole;
    forLinking.symbols.clear();
    forLinking.diagnostics.clear();
    EXPECT_EQ(ProjectCache::loadRecord(file, RecordParts::importsAndCalls), forLinking);

    // A part that is not read is not checked either; the one that is read still is.
    std::string bytes = readFile(file);
    // This is still valid JSON, but with a number where a call needs a string: the read that skips
    // calls succeeds and the two that include them fail.
    bytes.replace(bytes.find("\"calleeName\":\"helper\""), 21, "\"calleeName\":7");
    writeFile(file, bytes);
    EXPECT_EQ(ProjectCache::loadRecord(file, RecordParts::symbolsAndDiagnostics), forMerging);
    EXPECT_FALSE(ProjectCache::loadRecord(file, RecordParts::importsAndCalls));
    EXPECT_FALSE(ProjectCache::loadRecord(file));
}

TEST_F(ProjectCacheTest, MetadataRoundTripsAndAnOlderSchemaLoadsAsSuch) {
    const ProjectCacheMeta meta{3, sha256Hex("key"), 760000000.25};
    ASSERT_TRUE(ProjectCache::saveMeta(meta, kProject));
    EXPECT_EQ(ProjectCache::loadMeta(kProject), meta);

    // Record files sit in the files folder inside the project folder, so two steps up from one is
    // where meta.json lives.
    const fs::path metaFile = recordFile("x").parent_path().parent_path() / "meta.json";
    // Another schema number and an unknown member are no reason to refuse the file; the number is
    // handed back as stored.
    writeFile(metaFile, R"({"schema":2,"keyHash":"k","updatedAt":12.5,"extra":true})");
    EXPECT_EQ(ProjectCache::loadMeta(kProject), (ProjectCacheMeta{2, "k", 12.5}));

    for (const char* bad : {R"({"schema":2,"keyHash":"k"})", R"({"schema":2.5,"keyHash":"k","updatedAt":1})",
                            R"({"schema":3,"keyHash":null,"updatedAt":1})"}) {
        writeFile(metaFile, bad);
        EXPECT_FALSE(ProjectCache::loadMeta(kProject)) << bad;
    }
}

TEST_F(ProjectCacheTest, InvalidatingAProjectLeavesItsFolderWithAnEmptyFilesFolder) {
    ASSERT_TRUE(ProjectCache::saveMeta({3, "key", 1}, kProject));
    ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
    ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), "/work/other", "src/a.ts"));
    const fs::path files = recordFile("src/a.ts").parent_path();

    ProjectCache::invalidateProject(kProject);

    EXPECT_TRUE(fs::is_directory(files));
    EXPECT_TRUE(fs::is_empty(files));
    EXPECT_EQ(entriesOf(files.parent_path()), std::vector<fs::path>{files});
    EXPECT_FALSE(ProjectCache::loadMeta(kProject));
    EXPECT_TRUE(ProjectCache::loadFile("/work/other", "src/a.ts"));
}

TEST_F(ProjectCacheTest, FailedSavesLeaveNoFilesBehind) {
    CachedFileResult notUtf8 = sampleRecord();
    // JSON text has to be UTF-8 and the byte FF never occurs in that, so encoding fails.
    notUtf8.imports["name"] = "src/\xff.ts";
    EXPECT_FALSE(ProjectCache::saveFile(notUtf8, kProject, "src/a.ts"));

    // A folder in the record's place makes the final move fail after the temporary was written.
    fs::create_directories(recordFile("src/b.ts") / "occupied");
    EXPECT_FALSE(ProjectCache::saveFile(sampleRecord(), kProject, "src/b.ts"));

    // The one entry is the folder set up above: neither a record for a.ts nor a temporary of
    // either save remains.
    EXPECT_EQ(entriesOf(recordFile("src/a.ts").parent_path()), std::vector<fs::path>{recordFile("src/b.ts")});
}

TEST_F(ProjectCacheTest, WritesNeverGoThroughALinkPlantedWhereTheirTemporaryWillBe) {
    TempDir elsewhere;
    writeFile(elsewhere / "victim", "precious");
    const fs::path record = recordFile("src/a.ts");
    const fs::path files = record.parent_path();
    // The first file created during a save is the temporary, since the record itself arrives by a
    // move, which is a different event. The ASSERT leaves only the lambda, so after a failed save
    // the test still goes on to the check of seen.
    const auto seen = firstCreatedIn(files, [&] { ASSERT_TRUE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts")); });
    ASSERT_TRUE(seen) << "no temporary was seen";
    ASSERT_TRUE(seen->starts_with(record.filename().string() + ".tmp-")) << *seen;
    // The next write's temporary, were its name foreseeable from the last one's: one link to a
    // file that exists, one to a file that does not.
    const fs::path planted = files / countedUp(*seen);
    fs::create_symlink(elsewhere / "victim", planted);
    fs::create_symlink(elsewhere / "created", files / countedUp(countedUp(*seen)));

    // Two writes, so that a simple counter would run into both planted names.
    for (int write = 0; write < 2; ++write) ASSERT_TRUE(ProjectCache::saveFile(sampleRecord("new"), kProject, "src/a.ts"));

    EXPECT_EQ(readFile(elsewhere / "victim"), "precious");
    EXPECT_FALSE(fs::exists(elsewhere / "created"));
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_FALSE(fs::is_symlink(record));
    EXPECT_EQ(ProjectCache::loadFile(kProject, "src/a.ts"), sampleRecord("new"));
}

TEST_F(ProjectCacheTest, NoFolderIsCreatedThroughALinkInTheCacheAndEmptyingReplacesTheLink) {
    const fs::path files = recordFile("src/a.ts").parent_path();
    const fs::path projectFolder = files.parent_path();
    // The link takes the place of the project folder first, and of the files folder inside it
    // second.
    for (const fs::path& linked : {projectFolder, files}) {
        SCOPED_TRACE(linked);
        TempDir elsewhere;
        // remove_all deletes a link itself and not what it points to, so each round starts without
        // the project folder.
        fs::remove_all(projectFolder);
        fs::create_directories(linked.parent_path());
        fs::create_symlink(elsewhere.path(), linked);

        EXPECT_FALSE(ProjectCache::loadMeta(kProject));
        EXPECT_FALSE(ProjectCache::saveMeta({3, "key", 1}, kProject));
        EXPECT_FALSE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));

        // Invalidating is the way out: it swaps the link for a real folder, after which the same
        // save succeeds.
        EXPECT_TRUE(ProjectCache::invalidateProject(kProject));
        EXPECT_TRUE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
        EXPECT_FALSE(fs::is_symlink(linked));
        EXPECT_TRUE(fs::is_regular_file(recordFile("src/a.ts")));
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    }
}

TEST_F(ProjectCacheTest, ACacheRootThatCannotBeCreatedGivesNothing) {
    TempDir blocker;
    writeFile(blocker / "plain-file", "not a folder");
    // A path below a plain file can never be made into a folder, so creating the root fails
    // whatever rights the user has.
    ScopedVariable xdg("XDG_DATA_HOME", (blocker / "plain-file" / "data").c_str());

    EXPECT_FALSE(ProjectCache::cacheRootURL());
    EXPECT_FALSE(ProjectCache::fileRecordURL(kProject, "src/a.ts"));
    EXPECT_FALSE(ProjectCache::saveFile(sampleRecord(), kProject, "src/a.ts"));
    EXPECT_FALSE(ProjectCache::saveMeta({3, "key", 1}, kProject));
    EXPECT_FALSE(ProjectCache::loadFile(kProject, "src/a.ts"));
    EXPECT_FALSE(ProjectCache::loadMeta(kProject));
    ProjectCache::invalidateProject(kProject);
    ProjectCache::clearAll();
    EXPECT_EQ(readFile(blocker / "plain-file"), "not a folder");
}

TEST_F(ProjectCacheTest, ReadersNeverSeeAPartlyWrittenRecord) {
    // Records of very different sizes, so a torn read would show as a prefix of the larger one.
    const std::string paths[] = {"src/one.ts", "src/two.ts"};
    const CachedFileResult versions[2][2] = {{sampleRecord("one-small", 1), sampleRecord("one-large", 400)},
                                             {sampleRecord("two-small", 1), sampleRecord("two-large", 400)}};
    // Both records exist before the reader starts, so a load that finds nothing counts as an
    // error.
    for (int file = 0; file < 2; ++file) ASSERT_TRUE(ProjectCache::saveFile(versions[file][0], kProject, paths[file]));

    std::atomic<bool> writing{true};
    std::atomic<int> badLoads{0};
    std::vector<std::thread> writers;
    for (int file = 0; file < 2; ++file) {
        writers.emplace_back([&, file] {
            for (int round = 0; round < 300; ++round)
                ProjectCache::saveFile(versions[file][round % 2], kProject, paths[file]);
        });
    }
    std::thread reader([&] {
        while (writing) {
            for (int file = 0; file < 2; ++file) {
                auto loaded = ProjectCache::loadFile(kProject, paths[file]);
                if (!loaded || (*loaded != versions[file][0] && *loaded != versions[file][1])) ++badLoads;
            }
        }
    });
    // The flag is cleared only after the writers are joined, so the reader keeps loading through
    // their rounds. It has to be cleared before the reader is joined, or that join would never
    // return.
    for (auto& writer : writers) writer.join();
    writing = false;
    reader.join();

    EXPECT_EQ(badLoads.load(), 0);
    EXPECT_EQ(entriesOf(recordFile(paths[0]).parent_path()).size(), 2u) << "temporaries were left behind";
}

TEST_F(ProjectCacheTest, ManyThreadsCreatingTheSameFoldersAtOnceAllSucceed) {
    constexpr int kThreads = 16;
    // Holds the threads until all 16 have arrived, so that their saves start together and compete
    // to create the folders.
    std::latch start(kThreads);
    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes its own record, so the folders are what they contend for.
            if (ProjectCache::saveFile(sampleRecord(), kProject, "src/" + std::to_string(i) + ".ts")) ++stored;
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(stored.load(), kThreads);
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(ProjectCache::loadFile(kProject, "src/" + std::to_string(i) + ".ts"), sampleRecord());
}

} // namespace
} // namespace lanternmoth
