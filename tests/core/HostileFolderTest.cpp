// End-to-end scans of a generated folder full of things a project folder should not hold. Each
// entry must end indexed, passed over, or as an error that names the file: never a crash or a
// hang.

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "SymbolScanner.h"
#include "support/ChildProcess.h"
#include "support/ModelPrinters.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <sstream>
#include <thread>

using namespace lanternmoth;
using namespace lanternmoth::testing;
using namespace std::string_literals;

namespace {

const std::string kOddName = "odd\xff.py"; // not UTF-8

std::string repeat(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out.append(text);
    return out;
}

constexpr std::string_view kTailDeclaration = "function tail(){return head()}";

/// A minified bundle: one line of 20 MB, with functions at its start and at its very end.
std::string bundle() {
    std::string line = "function head(){return tail()}var data=[";
    const std::string element = "\"" + std::string(96, 'x') + "\",";
    while (line.size() < 20'000'000) line += element;
    line += "0];";
    line += kTailDeclaration;
    return line;
}

void makeSymlink(const fs::path& target, const fs::path& link) { fs::create_symlink(target, link); }

/// Only one test scans the bundle: parsing and querying 20 MB takes seconds.
enum class Bundle { with, without };

/// Everything in one folder; which entries end where is listed in the tests below.
void makeHostileFolder(const fs::path& root, Bundle withBundle) {
    std::string binary;
    for (int round = 0; round < 64; ++round)
        for (int byte = 0; byte < 256; ++byte) binary.push_back(static_cast<char>(byte ^ round));
    writeFile(root / "blob.py", binary);
    writeFile(root / ".py", "def hidden(): pass\n");
    writeFile(root / "nul.ts", "function beforeNul() {}\0function afterNul() {}\n"s);
    writeFile(root / "empty.py", "");
    writeFile(root / "latin1.py", "def caf\xe9():\n    pass\n\ndef plain():\n    caf\xe9()\n");
    writeFile(root / kOddName, "def odd():\n    plain()\n");
    if (withBundle == Bundle::with) writeFile(root / "bundle.js", bundle());
    writeFile(root / "deep.py", "def deep():\n    return " + repeat("f(", 10'000) + repeat(")", 10'000) +
                                    "\n\ndef f(x=None):\n    return x\n");
    writeFile(root / "deep.ts", "function deep() { return " + repeat("[f(", 10'000) + repeat(")]", 10'000) +
                                    "; }\nfunction f() {}\n");
    makeSymlink(".", root / "loop.js");
    makeSymlink("self.py", root / "self.py");
    makeSymlink("b.py", root / "a.py");
    makeSymlink("a.py", root / "b.py");
    makeSymlink("missing.ts", root / "x.ts");
    makeSymlink("/dev/zero", root / "zero.py");
    ASSERT_EQ(mkfifo((root / "pipe.py").c_str(), 0644), 0);
    // The configuration files are read whole: neither a pipe nor an endless device may be read.
    ASSERT_EQ(mkfifo((root / "tsconfig.json").c_str(), 0644), 0);
    makeSymlink("/dev/zero", root / "jsconfig.json");
    makeSymlink("/dev/zero", root / "lanternmoth.json");
    writeFile(root / "charts.js" / "inner.js", "export function drawChart() {}\n");
    writeFile(root / "locked" / "secret.py", "def secret(): pass\n");
    openToOthers(root);
    fs::permissions(root / "locked", fs::perms::none);
}

const std::set<std::string> kIndexedByAnyone = {"blob.py", "nul.ts",  "empty.py", "latin1.py",
                                                "deep.py", "deep.ts", kOddName,   "charts.js/inner.js"};

std::set<std::string> indexedAsRoot() {
    std::set<std::string> files = kIndexedByAnyone;
    files.insert("locked/secret.py");
    files.insert("bundle.js");
    return files;
}

struct ScanResult {
    ProjectIR model;
    /// The files that went through the per-file step, from the parsing reports.
    std::set<std::string> parsed;
};

ScanResult scan(const fs::path& root, const ScanCancelCallback& isCancelled = {}) {
    ScanResult result;
    auto progress = [&](const ScanProgress& report) {
        if (report.phase == ScanPhase::parsing) result.parsed.insert(*report.currentPath);
    };
    result.model = SymbolScanner::withDefaultPlugins().scanProject(root, LanternmothConfig{}, 200, 4, std::nullopt,
                                                                   progress, isCancelled);
    return result;
}

/// The symbol ids of one file.
std::set<std::string> symbolsOf(const ProjectIR& model, const std::string& relPath) {
    std::set<std::string> ids;
    for (const auto& [id, symbol] : model.symbols)
        if (id.starts_with(relPath + ":")) ids.insert(id);
    return ids;
}

} // namespace

TEST(HostileFolder, EveryEntryIsIndexedOrPassedOver) {
    ScopedTestHome home;
    TempDir folder;
    ASSERT_NO_FATAL_FAILURE(makeHostileFolder(folder.path(), Bundle::with));
    const fs::path& root = folder.path();
    ScanResult result = scan(root);
    EXPECT_EQ(result.parsed, indexedAsRoot());
    EXPECT_EQ(SymbolScanner::withDefaultPlugins().countSourceFiles(root, LanternmothConfig{}),
              static_cast<std::int64_t>(indexedAsRoot().size()));
    const ProjectIR& model = result.model;
    EXPECT_FALSE(LanternmothConfig::loadIfPresent(root));

    // Invalid UTF-8 is replaced, not dropped: the declarations around it are still found.
    EXPECT_EQ(symbolsOf(model, "latin1.py"),
              (std::set<std::string>{"latin1.py:caf:function", "latin1.py:plain:function"}));
    EXPECT_TRUE(model.symbols.contains("nul.ts:beforeNul:function"));
    EXPECT_TRUE(symbolsOf(model, "empty.py").empty());
    EXPECT_EQ(ProjectCache::loadFile(root, "empty.py")->fileHash, sha256Hex(""));
    EXPECT_EQ(ProjectCache::loadFile(root, "latin1.py")->fileHash, sha256Hex(readFile(root / "latin1.py")));
    EXPECT_TRUE(model.symbols.contains("charts.js/inner.js:drawChart:function"));
    EXPECT_TRUE(model.symbols.contains("locked/secret.py:secret:function"));

    // Columns of the 20 MB line count UTF-16 bytes, far beyond any 16-bit or signed 32-bit
    // character count of the line.
    const auto tailStart = static_cast<std::int64_t>(readFile(root / "bundle.js").rfind(kTailDeclaration));
    const auto tailEnd = tailStart + static_cast<std::int64_t>(kTailDeclaration.size());
    EXPECT_EQ(model.symbols.at("bundle.js:tail:function").range, (TextRange{1, 2 * tailStart + 1, 1, 2 * tailEnd + 1}));
    EXPECT_EQ(model.symbols.at("bundle.js:head:function").refsOut, std::set<std::string>{"bundle.js:tail:function"});
    EXPECT_EQ(model.symbols.at("bundle.js:tail:function").refsOut, std::set<std::string>{"bundle.js:head:function"});

    // Ten thousand nested calls still belong to the function around them.
    EXPECT_EQ(model.symbols.at("deep.py:deep:function").refsOut, std::set<std::string>{"deep.py:f:function"});
    EXPECT_EQ(model.symbols.at("deep.ts:deep:function").refsOut, std::set<std::string>{"deep.ts:f:function"});

    // A path that is not UTF-8 cannot go into a JSON record, so that file's calls come from
    // memory: the edge is still there.
    EXPECT_EQ(model.symbols.at(kOddName + ":odd:function").refsOut, std::set<std::string>{"latin1.py:plain:function"});

    ScanResult again = scan(root);
    EXPECT_EQ(again.parsed, indexedAsRoot());
    EXPECT_EQ(again.model.symbols, model.symbols);
    EXPECT_EQ(again.model.diagnostics, model.diagnostics);
}

TEST(HostileFolder, FileDeletedBeforeItsStepEndsTheScanNamingIt) {
    ScopedTestHome home;
    TempDir folder;
    ASSERT_NO_FATAL_FAILURE(makeHostileFolder(folder.path(), Bundle::without));
    const fs::path& root = folder.path();
    const fs::path victim = root / "victim.py";
    writeFile(victim, "def gone(): pass\n");
    // Every step polls for cancellation before it reads its file, and the walk has handed over
    // the whole batch by then: the first step to start removes the file for all of them.
    const std::thread::id scanning = std::this_thread::get_id();
    std::once_flag removed;
    auto removeOnFirstStep = [&] {
        if (std::this_thread::get_id() != scanning) std::call_once(removed, [&] { fs::remove(victim); });
        return false;
    };
    try {
        scan(root, removeOnFirstStep);
        FAIL() << "the scan went through without " << victim;
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), victim);
        EXPECT_NE(std::string(error.what()).find(victim.string()), std::string::npos) << error.what();
    }
}

TEST(HostileFolder, UnreadableFolderIsPassedOverByAnUnprivilegedUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to an unprivileged user";
    ScopedTestHome home;
    TempDir folder;
    ASSERT_NO_FATAL_FAILURE(makeHostileFolder(folder.path(), Bundle::without));
    const fs::path& root = folder.path();
    // The child's cache folder is its own to write.
    ASSERT_EQ(chown(home.dataHome().c_str(), kNobody, kNobody), 0);

    ChildProcess child([&](int output) {
        dropToNobody();
        ScanResult result = scan(root);
        std::ostringstream parsed;
        for (const auto& file : result.parsed) parsed << file << '\n';
        writeAll(output, parsed.str());
        return result.model.symbols.contains("locked/secret.py:secret:function") ? 3 : 0;
    });
    ChildProcess::Outcome outcome = child.wait();
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::ostringstream expected;
    for (const auto& file : kIndexedByAnyone) expected << file << '\n';
    EXPECT_EQ(outcome.output, expected.str());
}

TEST(HostileFile, UnreadableSourceFileEndsTheScanNamingIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to an unprivileged user";
    TempDir project;
    writeFile(project / "open.py", "def open_(): pass\n");
    writeFile(project / "sealed.py", "def sealed(): pass\n");
    openToOthers(project.path());
    fs::permissions(project / "sealed.py", fs::perms::none);
    ScopedTestHome home;
    ASSERT_EQ(chown(home.dataHome().c_str(), kNobody, kNobody), 0);

    ChildProcess child([&](int output) {
        dropToNobody();
        try {
            scan(project.path());
        } catch (const fs::filesystem_error& error) {
            writeAll(output, error.path1().string() + '\n' + error.what());
            return 0;
        }
        return 3;
    });
    ChildProcess::Outcome outcome = child.wait();
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const std::string sealed = (project / "sealed.py").string();
    EXPECT_TRUE(outcome.output.starts_with(sealed + '\n')) << outcome.output;
    EXPECT_NE(outcome.output.find(sealed, sealed.size()), std::string::npos) << outcome.output;
}
