// End-to-end scans of a generated folder full of things a project folder should not hold. Each
// entry must end indexed, passed over, or as an error that names the file: never a crash or a
// hang.

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Resolution/TSConfigResolver.h"
#include "SymbolScanner.h"
#include "support/AddressSpaceCap.h"
#include "support/ChildProcess.h"
#include "support/ModelPrinters.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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

namespace {

constexpr std::uint64_t kMiB = 1 << 20;

/// A folder chain past PATH_MAX under a TempDir; folded back to a shallow depth when it goes,
/// so that the TempDir can remove it by path.
class DeepTree {
public:
    static constexpr std::size_t kNameLength = 200;

    /// Descends until a file there with a name of kNameLength characters and ".py" has a path
    /// past PATH_MAX, while the folder's own path is below it; two levels further down, the
    /// folder's path is past it too.
    explicit DeepTree(const fs::path& root) : root_(root), rootFd_(open(root.c_str(), O_DIRECTORY | O_CLOEXEC)) {
        const std::string name(kNameLength, 'd');
        folders_.push_back(dup(rootFd_));
        std::size_t length = root.native().size();
        while (length + 1 + kNameLength + 3 < PATH_MAX) descend(name, length);
        nearFolder_ = relPath_;
        descend(name, length);
        descend(name, length);
        beyondFolder_ = relPath_;
    }

    ~DeepTree() {
        // The second folder down moves to the top: no path in the tree is long any more.
        if (folders_.size() > 2) renameat(folders_[1], std::string(kNameLength, 'd').c_str(), rootFd_, "folded");
        for (int fd : folders_) close(fd);
        close(rootFd_);
    }

    /// Writes a file of the given name into the folder just below PATH_MAX.
    std::string writeNear(const std::string& name, std::string_view text) { return write(folders_.size() - 3, nearFolder_, name, text); }
    /// Writes a file into the folder past PATH_MAX.
    std::string writeBeyond(const std::string& name, std::string_view text) { return write(folders_.size() - 1, beyondFolder_, name, text); }

private:
    void descend(const std::string& name, std::size_t& length) {
        ASSERT_EQ(mkdirat(folders_.back(), name.c_str(), 0755), 0);
        folders_.push_back(openat(folders_.back(), name.c_str(), O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(folders_.back(), 0);
        relPath_ += (relPath_.empty() ? "" : "/") + name;
        length += name.size() + 1;
    }

    std::string write(std::size_t level, const std::string& folder, const std::string& name, std::string_view text) {
        const int fd = openat(folders_[level], name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        return folder + "/" + name;
    }

    fs::path root_;
    int rootFd_;
    std::vector<int> folders_;
    std::string relPath_;
    std::string nearFolder_;
    std::string beyondFolder_;
};

/// A minified bundle whose syntax tree needs about a hundred bytes per source byte.
std::string denseBundle(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        const std::string n = std::to_string(i);
        text += "function f" + n + "(a,b){var c=a+b*2;return c>9?f" + n + "(c,b):[a,{k:b,v:\"x" + n + "\"}]}";
    }
    return text;
}

/// A file of `size` bytes that takes no room on disk (all NUL bytes).
void writeSparseFile(const fs::path& path, std::uint64_t size) {
    writeFile(path, "");
    fs::resize_file(path, size);
}

} // namespace

TEST(HostileFolder, PathsPastPathMaxAreScannedLikeAnyOther) {
    ScopedTestHome home;
    TempDir folder;
    writeFile(folder / "top.py", "def top(): pass\n");
    DeepTree deep(folder.path());
    // A file whose own path passes PATH_MAX, in a folder whose path does not; and a folder past it.
    const std::string near = deep.writeNear(std::string(DeepTree::kNameLength, 'f') + ".py", "def near(): pass\n");
    const std::string beyond = deep.writeBeyond("beyond.py", "from . import nothing_here\n\ndef beyond(): pass\n");
    ASSERT_GE((folder.path() / near).native().size(), std::size_t(PATH_MAX));
    ASSERT_GE((folder.path() / beyond).native().size(), std::size_t(PATH_MAX));

    const std::set<std::string> all = {"top.py", near, beyond};
    EXPECT_EQ(SymbolScanner::withDefaultPlugins().countSourceFiles(folder.path(), LanternmothConfig{}), 3);
    ScanResult result;
    ASSERT_NO_THROW(result = scan(folder.path()));
    EXPECT_EQ(result.parsed, all);
    EXPECT_TRUE(result.model.symbols.contains(near + ":near:function"));
    EXPECT_TRUE(result.model.symbols.contains(beyond + ":beyond:function"));
    // The cache took their records, and a second scan reuses them.
    ScanResult again = scan(folder.path());
    EXPECT_EQ(again.model.symbols, result.model.symbols);
    EXPECT_EQ(again.model.diagnostics, result.model.diagnostics);
}

TEST(HostileFile, FileOutgrowingTheMemoryEndsTheScanNamingIt) {
    if (!addressSpaceCapsWork()) GTEST_SKIP() << "this build's sanitizers cannot run under an address-space cap";
    struct Case {
        const char* name;
        /// The room left to the scanning process.
        std::uint64_t headroom;
        std::function<void(const fs::path&)> write;
    };
    const Case cases[] = {
        // Half the room is the parses' budget: the bundle's tree would need twice all of it.
        {"tree past the budget", 1024 * kMiB, [](const fs::path& file) { writeFile(file, denseBundle(10 * kMiB)); }},
        {"file past the memory", 128 * kMiB, [](const fs::path& file) { writeSparseFile(file, 256 * kMiB); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestHome home;
        TempDir project;
        writeFile(project / "small.py", "def small(): pass\n");
        const fs::path large = project / "large.js";
        c.write(large);
        ChildProcess child([&](int output) {
            if (!capAddressSpace(c.headroom)) return 2;
            try {
                scan(project.path());
            } catch (const SymbolScannerError& error) {
                writeAll(output, error.url().string() + '\n' + error.what());
                return error.kind() == SymbolScannerError::Case::parseFailed ? 0 : 3;
            } catch (const std::exception& error) {
                writeAll(output, error.what());
                return 4;
            }
            return 5;
        });
        ChildProcess::Outcome outcome = child.wait();
        ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal << '\n' << outcome.output;
        EXPECT_EQ(outcome.exitCode, 0) << "2: no cap, 3: another error, 4: another exception, 5: scanned\n"
                                       << outcome.output;
        EXPECT_TRUE(outcome.output.starts_with(large.string() + '\n')) << outcome.output;
        EXPECT_NE(outcome.output.find(large.string(), large.string().size()), std::string::npos) << outcome.output;
    }
}

TEST(HostileFile, AScanUnderAnyAddressSpaceCapEndsWithItsModelOrAnError) {
    if (!addressSpaceCapsWork()) GTEST_SKIP() << "this build's sanitizers cannot run under an address-space cap";
    ScopedTestHome home;
    TempDir project;
    for (int i = 0; i < 100; ++i)
        writeFile(project / ("m" + std::to_string(i) + ".py"),
                  repeat("def f" + std::to_string(i) + "(x):\n    return g(x) + [h(y) for y in x]\n\n", 40));
    // Each cap runs out somewhere else: making threads, parsing, analysing, handing a record
    // over. (Higher caps are left out: there the allocator retries making arenas for seconds.)
    for (std::uint64_t headroom = 8 * kMiB; headroom <= 68 * kMiB; headroom += 2 * kMiB) {
        SCOPED_TRACE(headroom / kMiB);
        ChildProcess child([&](int) {
            ProjectCache::clearAll(); // a cold scan every time
            if (!capAddressSpace(headroom)) return 2;
            try {
                scan(project.path());
            } catch (...) {
                // Any error will do; only the end matters.
            }
            return 0;
        });
        const ChildProcess::Outcome outcome = child.wait();
        EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << "signal " << outcome.signal << '\n' << outcome.output;
    }
}

TEST(HostileFile, ConfigurationFilesPastTheMemoryCountAsUndecodable) {
    if (!addressSpaceCapsWork()) GTEST_SKIP() << "this build's sanitizers cannot run under an address-space cap";
    ScopedTestHome home;
    TempDir project;
    writeFile(project / "app.ts", "import { x } from '@/x';\nexport function app() {}\n");
    // Valid JSON made of many small values, whose decoded form takes many times its size.
    std::string many = "{\"compilerOptions\":{\"baseUrl\":\".\",\"paths\":{\"@/*\":[\"src/*\"]}},\"exclude\":[],\"maxDepth\":2,\"x\":[";
    while (many.size() < 64 * kMiB) many += "{\"a\":[1,2],\"b\":{}},";
    many += "0]}";
    writeFile(project / "tsconfig.json", many);
    writeFile(project / "lanternmoth.json", many);
    ChildProcess child([&](int output) {
        // Room to read the file, not to decode it.
        if (!capAddressSpace(96 * kMiB)) return 2;
        if (LanternmothConfig::loadIfPresent(project.path())) return 3;
        if (TSConfigResolver::loadIfPresent(project.path())) return 4;
        try {
            const ProjectIR model = scan(project.path()).model;
            if (!model.symbols.contains("app.ts:app:function")) return 5;
        } catch (const std::exception& error) {
            writeAll(output, error.what());
            return 6;
        }
        return 0;
    });
    ChildProcess::Outcome outcome = child.wait();
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal << '\n' << outcome.output;
    EXPECT_EQ(outcome.exitCode, 0) << "2: no cap, 3: a configuration, 4: a resolver, 5: no symbol, 6: the scan failed\n"
                                   << outcome.output;
}
