// What the user meets when the machine misbehaves: each ends in a clear message, and nothing the
// user wrote or exported is lost.

#include "app/AppTestSupport.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "store/ScanJob.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectStore::ScanState::Kind;
namespace fs = std::filesystem;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

/// A small tmpfs mounted for the test (root only: a full or read-only disk cannot be faked
/// with permissions, which root ignores).
class ScopedTmpfs {
public:
    ScopedTmpfs(const fs::path& at, const char* options) : at_(at) {
        fs::create_directories(at);
        mounted_ = geteuid() == 0 &&
                   std::system(("mount -t tmpfs -o " + std::string(options) + " tmpfs '" + at.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_)
            (void)std::system(("umount '" + at_.string() + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    void remount(const char* options) const {
        (void)std::system(("mount -o remount," + std::string(options) + " '" + at_.string() + "'").c_str());
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

class FaultsTest : public ::testing::Test {
protected:
    void SetUp() override { testing::clearSettings(); }
    bool scanAndWait(const fs::path& root) {
        store.scan(qpath(root));
        return testing::waitUntil([&] { return store.scanState().kind != Kind::indexing; }) &&
               store.scanState().kind == Kind::ready;
    }
    void exportAndWait(const fs::path& destination) {
        store.clearLastExportError();
        store.exportGraphTo(GraphExportFormat::json, qpath(destination));
        ASSERT_TRUE(testing::waitUntil([&] { return !store.exportInProgress(); }));
    }

    testing::TempDir resources, work;
    ProjectStore store{qpath(resources.path())};
};

TEST_F(FaultsTest, ExportOntoAFullOrReadOnlyDiskKeepsThePreviousFile) {
    testing::writePythonFiles(work / "project", 300);
    ASSERT_TRUE(scanAndWait(work / "project"));
    ScopedTmpfs disk(work / "disk", "size=64k");
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const fs::path target = work / "disk" / "model.json";
    testing::writeFile(target, "previous export");

    exportAndWait(target); // the model's JSON is far larger than 64 KiB
    ASSERT_TRUE(store.lastExportError());
    EXPECT_TRUE(store.lastExportError()->contains("model.json")) << store.lastExportError()->toStdString();
    EXPECT_TRUE(store.lastExportError()->contains("No space left")) << store.lastExportError()->toStdString();
    EXPECT_EQ(testing::readFile(target), "previous export");
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "disk"), fs::directory_iterator()), 1) << "no temporary left";

    disk.remount("ro");
    exportAndWait(target);
    ASSERT_TRUE(store.lastExportError());
    EXPECT_EQ(testing::readFile(target), "previous export");
}

TEST_F(FaultsTest, BaselineThatIsNotARegularFileOrTooLargeFailsAtOnce) {
    ASSERT_EQ(mkfifo((work / "pipe.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", work / "zero.json");
    fs::create_directories(work / "folder.json");
    testing::writeFile(work / "huge.json", "");
    fs::resize_file(work / "huge.json", std::uintmax_t{3} << 30); // sparse: no disk space taken
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"pipe.json", "is a named pipe"},
                 {"zero.json", "is a device"},
                 {"folder.json", "is a folder"},
                 {"huge.json", "at most 2 GiB"}};
    for (const auto& c : cases) {
        auto fresh = std::make_unique<ProjectStore>(qpath(resources.path()));
        fresh->loadBaseline(qpath(work / c.name));
        // Generous: a read that never ends is the fault looked for here, not a slow one.
        const bool answered = testing::waitUntil([&] { return fresh->lastExportError().has_value(); }, 60s);
        if (!answered) {
            // Let a reader stuck on the pipe go, so that this failure ends instead of hanging.
            const int writer = open((work / c.name).c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
            ADD_FAILURE() << c.name << " gave no message";
            continue;
        }
        const QString message = *fresh->lastExportError();
        EXPECT_TRUE(message.startsWith("Failed to load baseline: ")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
        EXPECT_FALSE(fresh->baselineIR());
        fresh.reset(); // joins the store's jobs: none may be left waiting on the file
    }
}

TEST_F(FaultsTest, ProjectFolderDeletedMidScanEndsWithAMessage) {
    testing::writePythonFiles(work / "project", 6000);
    store.scan(qpath(work / "project"));
    ASSERT_TRUE(testing::waitUntil([&] {
        return store.scanProgress() && store.scanProgress()->phase == ScanPhase::parsing;
    }));
    fs::remove_all(work / "project");
    ASSERT_TRUE(testing::waitUntil([&] { return store.scanState().kind != Kind::indexing; }));
    // Either the scan had read everything before the files went, or it names what it lost.
    if (store.scanState().kind == Kind::failed)
        EXPECT_TRUE(store.scanState().message.contains("No such file")) << store.scanState().message.toStdString();
    else
        EXPECT_EQ(store.scanState().kind, Kind::ready);
}

/// A plugin whose extensions cannot be listed for want of memory: the scan runs out of memory
/// outside every file's analysis.
class PluginOutOfMemory final : public LanguagePlugin {
public:
    std::string id() const override { return "out-of-memory"; }
    std::vector<std::string> fileExtensions() const override { throw std::bad_alloc(); }
    const TSLanguage* language(std::string_view) const override { return nullptr; }
    FileAnalysisResult analyzeFile(const AnalysisInput&) const override { return {}; }
};

TEST_F(FaultsTest, RunningOutOfMemoryOutsideAFileEndsTheScanWithAMessage) {
    const SymbolScanner scanner({std::make_shared<PluginOutOfMemory>()});
    StoreDialogs* const noDialogs = nullptr;
    std::optional<ScanOutcome> outcome;
    ScanJob job(scanner, noDialogs, {[](ScanProgress) {}, [&](ScanOutcome ended) { outcome = std::move(ended); }, [] {}});
    job.start(qpath(work.path()), LanternmothConfig::defaultConfig(), nullptr, {});
    ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value(); }));
    const auto* failed = std::get_if<ScanOutcome::Failed>(&outcome->result);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, QStringLiteral("Ran out of memory while scanning \u201C%1\u201D. Exclude large folders in "
                                              "lanternmoth.json to scan the rest.")
                                   .arg(qpath(work.path())));
}

TEST_F(FaultsTest, GarbageSettingsFileGivesTheDefaults) {
    const QString file = QSettings().fileName();
    QSettings().sync();
    testing::writeFile(file.toStdString(), "\x01\x02 not [an ini file\n=\n[General\nrecentProjects=@Variant(\\0\\0\\0\\x7f)\n");
    QSettings reread;
    reread.sync();
    EXPECT_EQ(PreferencesManager::globalConfig().maxDepth, 3);
    EXPECT_TRUE(PreferencesManager::flag(SettingsKey::showOnboardingOnLaunch, false));
    EXPECT_EQ(PreferencesManager::text(SettingsKey::colorScheme), "system");
}

TEST_F(FaultsTest, UnwritableSettingsFileStillStartsWithDefaults) {
    const fs::path file = QSettings().fileName().toStdString();
    fs::remove(file);
    fs::create_directories(file); // a folder where the file should be: nothing can be written
    PreferencesManager::setValue(SettingsKey::colorScheme, QStringLiteral("dark"));
    testing::writeFile(resources / "SampleProject" / "s.py", "def s():\n    pass\n");
    ProjectStore fresh(qpath(resources.path()));
    fresh.performFirstLaunchIfNeeded(); // reads the flags: no crash, no message
    EXPECT_EQ(PreferencesManager::globalConfig().maxDepth, 3);
    ASSERT_TRUE(testing::waitUntil([&] { return fresh.scanState().kind != Kind::indexing; }));
    EXPECT_EQ(fresh.scanState().kind, Kind::ready) << fresh.scanState().message.toStdString();
    fs::remove_all(file);
}

} // namespace
} // namespace lanternmoth
