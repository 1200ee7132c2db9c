// A project cache that an ordinary user can read but not write (made by an earlier scan as
// root, or on a read-only mount): after the cache key changed it cannot be emptied, so nothing
// in it may be used, and the scan must give the model of a scan from an empty cache. Unchanged,
// it still serves its records.

#include "Languages/JSFamilyPlugin.h"
#include "SymbolScanner.h"
#include "support/ChildProcess.h"
#include "support/ModelPrinters.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <sstream>

using namespace lanternmoth;
using namespace lanternmoth::testing;

namespace {

/// The JavaScript-family plugin, counting the files it analyses (records reused are not).
class CountingPlugin final : public LanguagePlugin {
public:
    std::string id() const override { return inner_.id(); }
    std::vector<std::string> fileExtensions() const override { return inner_.fileExtensions(); }
    const TSLanguage* language(std::string_view ext) const override { return inner_.language(ext); }
    FileAnalysisResult analyzeFile(const AnalysisInput& input) const override {
        ++analyses;
        return inner_.analyzeFile(input);
    }

    mutable std::atomic<int> analyses{0};

private:
    JSFamilyPlugin inner_;
};

constexpr const char* kSrcMapping = R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/*"]}}})";
constexpr const char* kAltMapping = R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["alt/*"]}}})";
constexpr int kSourceFiles = 3;

void makeProject(const fs::path& root) {
    writeFile(root / "a.ts", "import { b } from '@/b';\nexport function a() { b(); }\n");
    writeFile(root / "src/b.ts", "export function b() {}\n");
    writeFile(root / "alt/b.ts", "export function b() {}\n");
    writeFile(root / "tsconfig.json", kSrcMapping);
}

/// Everything the models are compared on, one line each, symbols in order of their ids.
std::string describe(const ProjectIR& model) {
    std::ostringstream out;
    for (const auto& [id, symbol] : std::map<std::string, Symbol>(model.symbols.begin(), model.symbols.end())) {
        out << id << ": ";
        PrintTo(symbol, &out);
        out << '\n';
    }
    for (const auto& diagnostic : model.diagnostics) {
        PrintTo(diagnostic, &out);
        out << '\n';
    }
    return out.str();
}

ProjectIR scan(const fs::path& root, const std::shared_ptr<CountingPlugin>& plugin = std::make_shared<CountingPlugin>()) {
    return SymbolScanner({plugin}).scanProject(root, LanternmothConfig{}, 200, 4, std::nullopt);
}

struct KeyChange {
    const char* what;
    std::function<void(const fs::path& root)> apply;
};

} // namespace

TEST(UnwritableCache, AfterAKeyChangeGivesTheColdModelAndUnchangedStillServesItsRecords) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to an unprivileged user";
    const KeyChange changes[] = {
        {"tsconfig paths remapped", [](const fs::path& root) { writeFile(root / "tsconfig.json", kAltMapping); }},
        {"tsconfig removed", [](const fs::path& root) { fs::remove(root / "tsconfig.json"); }},
        {"tsconfig replaced by a jsconfig",
         [](const fs::path& root) {
             fs::remove(root / "tsconfig.json");
             writeFile(root / "jsconfig.json", kAltMapping);
         }},
        {"nothing changed", [](const fs::path&) {}},
    };
    for (const KeyChange& change : changes) {
        SCOPED_TRACE(change.what);
        const bool keyChanged = std::string_view(change.what) != "nothing changed";
        TempDir project;
        makeProject(project.path());
        ScopedTestHome home;
        const ProjectIR before = scan(project.path()); // as root: the cache is root's
        change.apply(project.path());
        openToOthers(project.path());
        openToOthers(home.home());
        std::string cold;
        {
            ScopedTestHome empty;
            cold = describe(scan(project.path()));
        }
        if (keyChanged) {
            ASSERT_NE(describe(before), cold) << "the change must make a difference";
        }

        ChildProcess child([&](int output) {
            dropToNobody();
            auto plugin = std::make_shared<CountingPlugin>();
            const std::string model = describe(scan(project.path(), plugin));
            writeAll(output, std::to_string(plugin->analyses) + " analysed\n" + model);
            return 0;
        });
        ChildProcess::Outcome outcome = child.wait();
        ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        const int analysed = keyChanged ? kSourceFiles : 0;
        EXPECT_EQ(outcome.output, std::to_string(analysed) + " analysed\n" + cold);
    }
}
