/*
 * Scans a project of Python and TypeScript files with the default plugins and checks the complete
 * model: symbols, references both ways, ranges and diagnostics. It then scans again to show that
 * cached records give the same model.
 */
#include "Cache/ProjectCache.h"
#include "SymbolScanner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

using Ids = std::set<std::string>;

const fs::path kMixed = fs::path(LANTERNMOTH_FIXTURES) / "mixed";

} // namespace

TEST(ScanEndToEnd, MixedProjectGivesTheExpectedModel) {
    ScopedTestHome home;
    SymbolScanner scanner = SymbolScanner::withDefaultPlugins();
    ProjectIR model = scanner.scanProject(kMixed, LanternmothConfig::defaultConfig(), 200, 4, std::nullopt);

    // Each pair holds refsIn, then refsOut, and the two sides mirror each other: save lists
    // validate as outgoing, so validate lists save as incoming.
    std::map<std::string, std::pair<Ids, Ids>> expected = {
        {"app/models.py:User:class", {{"app/main.py:run:function"}, {}}},
        {"app/models.py:save:method", {{"app/main.py:run:function"}, {"app/models.py:validate:function"}}},
        {"app/models.py:validate:function", {{"app/main.py:run:function", "app/models.py:save:method"}, {}}},
        {"app/main.py:run:function",
         {{}, {"app/models.py:User:class", "app/models.py:save:method", "app/models.py:validate:function"}}},
        {"web/src/api.ts:fetchUser:function", {{"web/src/App.tsx:App:component"}, {"web/src/api.ts:request:function"}}},
        {"web/src/api.ts:request:function", {{"web/src/api.ts:fetchUser:function"}, {}}},
        {"web/src/App.tsx:App:component", {{}, {"web/src/api.ts:fetchUser:function"}}},
    };
    // Equal sizes, together with finding each expected id below, rule out extra symbols.
    ASSERT_EQ(model.symbols.size(), expected.size());
    for (const auto& [id, refs] : expected) {
        ASSERT_TRUE(model.symbols.contains(id)) << id;
        EXPECT_EQ(model.symbols.at(id).refsIn, refs.first) << id;
        EXPECT_EQ(model.symbols.at(id).refsOut, refs.second) << id;
    }
    // Columns count UTF-16 bytes from 1, so column 9 lies after four characters of indent.
    EXPECT_EQ(model.symbols.at("app/models.py:save:method").range, (TextRange{2, 9, 3, 45}));
    EXPECT_EQ(model.symbols.at("web/src/App.tsx:App:component").range, (TextRange{4, 27, 7, 3}));

    using R = ResolutionDiagnostic::Reason;
    std::vector<ResolutionDiagnostic> diagnostics = {
        {"app/main.py", "requests", R::externalModule, "Module 'requests' is external (not scanned)"},
        {"web/src/App.tsx", "react", R::externalModule, "Module 'react' is external (not scanned)"},
    };
    EXPECT_EQ(model.diagnostics, diagnostics);

    // A second scan answers every file from the cache and gives the same model.
    std::map<std::string, fs::file_time_type> stamps;
    // The name "x" is arbitrary; just the parent folder of its record path is used.
    for (const auto& entry : fs::directory_iterator(ProjectCache::fileRecordURL(kMixed, "x")->parent_path()))
        stamps[entry.path().string()] = entry.last_write_time();
    // One more than the four files that have symbols above.
    EXPECT_EQ(stamps.size(), 5u);
    ProjectIR again = scanner.scanProject(kMixed, LanternmothConfig::defaultConfig(), 200, 4, std::nullopt);
    // An unchanged write time shows that no record was written again.
    for (const auto& [path, stamp] : stamps) EXPECT_EQ(fs::last_write_time(path), stamp) << path;
    EXPECT_EQ(again.symbols, model.symbols);
    EXPECT_EQ(again.diagnostics, model.diagnostics);
    // The new scan time shows that the second model was really built anew.
    EXPECT_NE(again.lastScan, model.lastScan);
}
