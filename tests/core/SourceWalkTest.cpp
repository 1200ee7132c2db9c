/*
 * Builds small throwaway folder trees and checks which entries the source walk looks at and
 * accepts, then checks the text-only path helpers. The local walk() passes walkSourceFiles an
 * exclude matcher, a table from extension to plugin and two callbacks: one is asked at an entry
 * whether to stop, the other receives an accepted file. Other tests reach the walk through
 * SymbolScanner, whose counting and scanning react differently to a cancel. The files written are
 * empty because acceptance rests on names, entry kinds and configuration, not on content.
 */
#include "Pipeline/SourceWalk.h"
#include "support/FakePlugin.h"
#include "Support/Paths.h"
#include "support/TempDir.h"
#include "SymbolScanner.h"

#include <gtest/gtest.h>

#include <set>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

// Extensions are given in lower case and without the dot, the form in which the walk hands them
// back in EnumeratedFile::ext.
SymbolScanner fakeScanner() {
    return SymbolScanner({std::make_shared<FakePlugin>("js-family", std::vector<std::string>{"ts", "tsx", "js", "jsx"}),
                          std::make_shared<FakePlugin>("python", std::vector<std::string>{"py"})});
}

// Gathers what one walk delivered. The paths go into a set, so the tests do not depend on the
// order in which the folders are read.
struct WalkResult {
    std::set<std::string> accepted;
    std::map<std::string, std::string> extensions;
    // Counts calls of the stop callback, not accepted files, so it reveals folders that were
    // entered without yielding anything.
    int entriesPolled = 0;
};

WalkResult walk(const fs::path& root, const LanternmothConfig& config = {}) {
    SymbolScanner scanner = fakeScanner();
    WalkResult result;
    // The stop callback returns false so that the walk runs to its end; its only effect here is
    // the count.
    walkSourceFiles(root, PathGlobMatcher(config.exclude),
                    makePluginByExt(activePlugins(scanner.plugins, config.enabledLanguages)),
                    [&] { ++result.entriesPolled; return false; },
                    [&](EnumeratedFile&& file) {
                        result.extensions[file.relPath] = file.ext;
                        result.accepted.insert(file.relPath);
                    });
    return result;
}

} // namespace

// Matching ignores case: "App.TSX" is accepted under its spelling on disk, while the extension
// handed over is "tsx". Only the last extension counts, so "archive.tar.gz" is looked up as "gz",
// which neither plugin claims.
TEST(SourceWalk, AcceptsClaimedExtensionsCaseInsensitively) {
    TempDir root;
    for (const char* name : {"src/App.TSX", "src/util.py", "README.md", "Makefile", "archive.tar.gz", "lib/a.js"})
        writeFile(root / name, "");
    WalkResult result = walk(root.path());
    EXPECT_EQ(result.accepted, (std::set<std::string>{"lib/a.js", "src/App.TSX", "src/util.py"}));
    EXPECT_EQ(result.extensions["src/App.TSX"], "tsx");
}

TEST(SourceWalk, NeverEntersPrunedHiddenOrExcludedFolders) {
    TempDir root;
    writeFile(root / "a/node_modules/react/index.js", "");
    writeFile(root / "node_modules/x/y.js", "");
    writeFile(root / "b/node_modules", ""); // a file of that name is rejected too
    writeFile(root / ".git/hooks/x.py", "");
    writeFile(root / "a/.hidden/x.py", "");
    writeFile(root / ".eslintrc.js", "");
    writeFile(root / "vendor/deep/one.py", "");
    writeFile(root / "vendor/deep/two.py", "");
    writeFile(root / "keep.py", "");

    LanternmothConfig config;
    // A bare folder name matches the folder itself, so the walk polls "vendor" once and turns
    // back. Entering it would add "deep" and its two files, making 10 polls instead of 7.
    config.exclude = {"vendor"};
    WalkResult result = walk(root.path(), config);
    EXPECT_EQ(result.accepted, (std::set<std::string>{"keep.py"}));
    // Polled entries: a, a/node_modules, b, b/node_modules, node_modules, vendor, keep.py.
    // Nothing below a pruned, hidden or excluded folder is ever looked at.
    EXPECT_EQ(result.entriesPolled, 7);
}

TEST(SourceWalk, PatternsBelowAFolderRejectFilesOneByOne) {
    TempDir root;
    writeFile(root / "web/dist/x.js", "");
    writeFile(root / "web/dist/y.js", "");
    writeFile(root / "dist/app.js", "");
    writeFile(root / "src/a.test.ts", "");
    writeFile(root / "a.test.ts", "");
    LanternmothConfig config;
    config.exclude = {"**/dist/**", "**/*.test.ts"};
    WalkResult result = walk(root.path(), config);
    EXPECT_EQ(result.accepted, (std::set<std::string>{"a.test.ts", "dist/app.js"}));
    // web, web/dist, both files, dist, dist/app.js, src, src/a.test.ts, a.test.ts.
    EXPECT_EQ(result.entriesPolled, 9);
}

TEST(SourceWalk, EnabledLanguagesChooseThePlugins) {
    TempDir root;
    writeFile(root / "a.py", "");
    writeFile(root / "b.ts", "");
    SymbolScanner scanner = fakeScanner();
    // An absent list and an empty one both leave all plugins active, which gives 2. A list that
    // names no known plugin, such as "ruby", is not treated as empty and gives 0.
    struct Case {
        std::optional<std::vector<std::string>> enabled;
        std::int64_t count;
    } cases[] = {{std::nullopt, 2}, {std::vector<std::string>{}, 2}, {std::vector<std::string>{"python"}, 1},
                 {std::vector<std::string>{"python", "js-family"}, 2}, {std::vector<std::string>{"ruby"}, 0}};
    for (const auto& c : cases) {
        LanternmothConfig config;
        config.enabledLanguages = c.enabled;
        EXPECT_EQ(scanner.countSourceFiles(root.path(), config), c.count);
    }
}

TEST(SourceWalk, LaterPluginWinsASharedExtension) {
    auto first = std::make_shared<FakePlugin>("first", std::vector<std::string>{"py", "js"});
    auto second = std::make_shared<FakePlugin>("second", std::vector<std::string>{"py"});
    // The order of the list decides: "second" replaces "first" for "py", while "js", claimed by
    // "first" alone, keeps its plugin. The comparison is by pointer, so the table must hold the
    // very objects passed in.
    PluginByExt table = makePluginByExt({first, second});
    EXPECT_EQ(table.at("py"), second);
    EXPECT_EQ(table.at("js"), first);
}

TEST(SourceWalk, OnlyRegularFilesAndLinksToThemAreSourceFiles) {
    TempDir root;
    // A folder whose name ends in a claimed extension is still walked as a folder: "charts.js" is
    // not accepted, but the file inside it is.
    writeFile(root / "charts.js/inner.js", "");
    writeFile(root / "real.ts", "");
    // A link to a regular file is reported under the link's own path, so "alias.ts" and "real.ts"
    // both appear in the result.
    fs::create_symlink(root / "real.ts", root / "alias.ts");
    fs::create_symlink(root / "missing.ts", root / "x.ts");          // dangling
    fs::create_directories(root / "loop");
    // Following this link would lead back into the same folder without end.
    fs::create_symlink(root / "loop", root / "loop/again");            // a link to a folder is not followed
    fs::create_symlink(root.path(), root / "loop/up.js");              // nor one named like a source file
    WalkResult result = walk(root.path());
    EXPECT_EQ(result.accepted, (std::set<std::string>{"alias.ts", "charts.js/inner.js", "real.ts"}));
}

TEST(SourceWalk, CancellationAtTheFirstEntryStopsEveryWalk) {
    TempDir root;
    writeFile(root / "a.py", "");
    SymbolScanner scanner = fakeScanner();
    // Counting does not throw on a cancel; it returns what it has so far, which is 0 when the
    // first poll already says stop. A full scan reports the same cancel as an exception, checked
    // below.
    EXPECT_EQ(scanner.countSourceFiles(root.path(), {}, [] { return true; }), 0);
    ScopedTestHome home;
    try {
        scanner.scanProject(root.path(), {}, 200, 4, std::nullopt, {}, [] { return true; });
        // FAIL() leaves the test, so a scan that returns normally cannot pass unnoticed.
        FAIL() << "expected a cancellation";
    } catch (const SymbolScannerError& e) {
        EXPECT_EQ(e.kind(), SymbolScannerError::Case::cancelled);
    }
}

TEST(SourceWalk, MissingRootHasNoEntries) {
    SymbolScanner scanner = fakeScanner();
    // A root that does not exist counts as an empty folder and raises no error.
    EXPECT_EQ(scanner.countSourceFiles("/nonexistent/lanternmoth/root", {}), 0);
}

TEST(RelativePath, FollowsTheStandardForm) {
    struct Case {
        const char* entry;
        const char* root;
        const char* expected;
    } cases[] = {
        {"/work/app/src/a.ts", "/work/app", "src/a.ts"},
        {"/work/app/src/a.ts", "/work/app/", "src/a.ts"},
        {"/work/app/./src//a.ts", "/work/x/../app", "src/a.ts"},
        {"/work/app", "/work/app", "app"},
        {"/elsewhere/b.py", "/work/app", "/elsewhere/b.py"},
        {"/work/application/a.py", "/work/app", "/work/application/a.py"},
        {"/a.py", "/", "a.py"},
    };
    // Both sides are standardized before they are compared, so "/work/x/../app" serves as
    // "/work/app". The prefix must end at a component border, which keeps "/work/application/a.py"
    // outside "/work/app"; an entry outside the root comes back whole. The root itself gives its
    // last component, "app", not an empty string.
    for (const auto& c : cases) EXPECT_EQ(relativePath(c.entry, c.root), c.expected) << c.entry << " under " << c.root;
}

// The probes' texts are kept in the cache's ledger and compared on the next scan, so joining
// must give exactly what the path type's "/" gave before.
TEST(JoinPath, JoinsAsThePathTypeDoes) {
    // The edge cases are the separators: a folder ending in "/" gets no second one, an empty
    // folder adds none, and an empty name leaves "/work/app/". Dots in "./x/../y" must stay, since
    // joining does not normalize.
    for (const auto& [folder, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/work/app", "a.py"}, {"/work/app/", "a.py"}, {"/", "a.py"}, {"", "a.py"},
             {"/work/app", "./x/../y"}, {"/work/app", ""}, {"rel", "a"}})
        EXPECT_EQ(joinPath(folder, name), (fs::path(folder) / name).native()) << folder << " + " << name;
}

TEST(StandardizePath, DropsEmptyAndDotComponentsAndClimbsForDotDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a/b"},   {"/", "/"},           {"/a/", "/a"},          {"/a/.", "/a"},
        {"/a/..", "/"},     {"/a//b", "/a/b"},    {"/..", "/"},           {"/.hidden/x", "/.hidden/x"},
        {"/a/...", "/a/..."}, {"/a/./b/../c", "/a/c"}, {"//a", "/a"},
    };
    // Only components that are exactly "." or ".." are special, so ".hidden" and "..." stay
    // ordinary names. In "/a/./b/../c" the dot is dropped and ".." takes "b" away, leaving "/a/c";
    // climbing above the root stays at "/".
    for (const auto& [path, expected] : cases) EXPECT_EQ(standardizePath(path), expected) << path;
}
