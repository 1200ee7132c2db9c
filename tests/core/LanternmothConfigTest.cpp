/*
 * Pins down how a project's configuration is loaded, defaulted, written as JSON and compared.
 * Loading looks in two places in order, and whatever stands in the first one decides: if it is
 * broken, unreadable or no regular file, the result is nothing, even with a valid file in the
 * second. The loading tests therefore build a small project folder, often with a good second file
 * as bait, and compare the optional result.
 */
#include "Config/LanternmothConfig.h"

#include "support/ChildProcess.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lanternmoth {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

// Order matters: the second place counts only when nothing exists at the first.
const char* kFirst = "lanternmoth.json";
const char* kSecond = ".lanternmoth/config.json";

// An empty `expected` means that loading returns nothing, not that it returns the defaults.
struct LoadCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> files;
    std::optional<LanternmothConfig> expected;
};

TEST(LanternmothConfigLoad, Cases) {
    const std::string valid = R"({"exclude":["**/gen/**"],"maxDepth":4,"enabledLanguages":["python"]})";
    const LanternmothConfig validConfig{{"**/gen/**"}, 4, std::vector<std::string>{"python"}};
    // `exclude` and `maxDepth` are both required, so {"maxDepth":2} alone gives nothing instead of
    // a default exclude list. `enabledLanguages` may be missing or null, which read the same, but
    // [] stays a present, empty list. Depths such as 0 and 40 come back unchanged, since loading
    // checks only that the value is an integer.
    const std::vector<LoadCase> cases = {
        {"neither file", {}, std::nullopt},
        {"first file", {{kFirst, valid}}, validConfig},
        {"second file alone", {{kSecond, valid}}, validConfig},
        {"both: only the first is read", {{kFirst, R"({"exclude":[],"maxDepth":7})"}, {kSecond, valid}},
         LanternmothConfig{{}, 7, std::nullopt}},
        {"broken first hides a valid second", {{kFirst, "{not json"}, {kSecond, valid}}, std::nullopt},
        {"empty exclude, no languages", {{kFirst, R"({"exclude":[],"maxDepth":2})"}}, LanternmothConfig{{}, 2, std::nullopt}},
        {"languages null reads absent", {{kFirst, R"({"exclude":[],"maxDepth":2,"enabledLanguages":null})"}},
         LanternmothConfig{{}, 2, std::nullopt}},
        {"languages empty stays present", {{kFirst, R"({"exclude":[],"maxDepth":2,"enabledLanguages":[]})"}},
         LanternmothConfig{{}, 2, std::vector<std::string>{}}},
        {"depth 0 kept for the merge to clamp", {{kFirst, R"({"exclude":[],"maxDepth":0})"}}, LanternmothConfig{{}, 0, std::nullopt}},
        {"depth 40 kept for the merge to clamp", {{kFirst, R"({"exclude":[],"maxDepth":40})"}}, LanternmothConfig{{}, 40, std::nullopt}},
        {"unknown members ignored", {{kFirst, R"({"exclude":["a"],"maxDepth":1,"theme":"dark"})"}},
         LanternmothConfig{{"a"}, 1, std::nullopt}},
        {"only maxDepth", {{kFirst, R"({"maxDepth":2})"}}, std::nullopt},
        {"maxDepth as a string", {{kFirst, R"({"exclude":[],"maxDepth":"2"})"}}, std::nullopt},
        {"maxDepth with a fraction", {{kFirst, R"({"exclude":[],"maxDepth":2.5})"}}, std::nullopt},
        {"maxDepth null", {{kFirst, R"({"exclude":[],"maxDepth":null})"}}, std::nullopt},
        {"exclude holding a number", {{kFirst, R"({"exclude":[1],"maxDepth":2})"}}, std::nullopt},
        {"languages not an array", {{kFirst, R"({"exclude":[],"maxDepth":2,"enabledLanguages":"python"})"}}, std::nullopt},
        {"not an object", {{kFirst, R"([1,2])"}}, std::nullopt},
        {"empty file", {{kFirst, ""}}, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir root;
        for (const auto& [name, contents] : c.files) writeFile(root / name, contents);
        EXPECT_EQ(LanternmothConfig::loadIfPresent(root.path()), c.expected) << c.name;
    }
}

TEST(LanternmothConfigLoad, FolderInTheFirstPlaceGivesNothing) {
    TempDir root;
    fs::create_directory(root / kFirst);
    // Valid on purpose: falling through to it would return a configuration with depth 2 and fail
    // the test.
    writeFile(root / kSecond, R"({"exclude":[],"maxDepth":2})");
    EXPECT_EQ(LanternmothConfig::loadIfPresent(root.path()), std::nullopt);
}

TEST(LanternmothConfigLoad, PipeInTheFirstPlaceGivesNothingWithoutBlocking) {
    TempDir root;
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((root / kFirst).c_str(), 0600), 0);
    writeFile(root / kSecond, R"({"exclude":[],"maxDepth":2})");
    EXPECT_EQ(LanternmothConfig::loadIfPresent(root.path()), std::nullopt);
}

TEST(LanternmothConfigLoad, LinkToAFileIsFollowed) {
    TempDir root;
    writeFile(root / "shared.json", R"({"exclude":["x"],"maxDepth":5})");
    // The first place holds only a link, so a check for a regular file has to look at its target.
    fs::create_symlink(root / "shared.json", root / kFirst);
    EXPECT_EQ(LanternmothConfig::loadIfPresent(root.path()), (LanternmothConfig{{"x"}, 5, std::nullopt}));
}

TEST(LanternmothConfigLoad, UnreadableFileGivesNothing) {
    TempDir root;
    writeFile(root / kFirst, R"({"exclude":[],"maxDepth":2})");
    fs::permissions(root / kFirst, fs::perms::none);
    writeFile(root / kSecond, R"({"exclude":[],"maxDepth":3})");
    // Permissions do not stop root, so the load runs in a child that has become nobody.
    testing::ChildProcess child([&](int) {
        // An ordinary user is already stopped by the file's mode; only root has to give up its
        // rights first.
        if (getuid() == 0)
            testing::dropToNobody();
        // The returned number becomes the child's exit code, the only thing the parent learns
        // about the load.
        return LanternmothConfig::loadIfPresent(root.path()) ? 1 : 0;
    });
    testing::ChildProcess::Outcome outcome = child.wait();
    // The exit code means something only if the child ended by itself, so this is checked first.
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << "1: a configuration was loaded; 2: could not drop privileges";
}

TEST(LanternmothConfig, DefaultValues) {
    const LanternmothConfig& config = LanternmothConfig::defaultConfig();
    EXPECT_EQ(config.exclude, (std::vector<std::string>{"**/node_modules/**", "**/.git/**", "**/.build/**",
                                                         "**/DerivedData/**", "**/dist/**", "**/build/**"}));
    EXPECT_EQ(config.maxDepth, 3);
    EXPECT_FALSE(config.enabledLanguages);
    // Compares addresses: repeated calls must return the same object, not an equal copy.
    EXPECT_EQ(&config, &LanternmothConfig::defaultConfig());
}

TEST(LanternmothConfigJson, AbsentLanguagesLeftOutAndEveryFormReadsBack) {
    LanternmothConfig absent{{"a", "b/**"}, 6, std::nullopt};
    // Fails if the absent list were written as null, which the round trip below would not notice
    // because null reads back as absent.
    EXPECT_EQ(toJson(absent), Json::parse(R"({"exclude":["a","b/**"],"maxDepth":6})"));
    // Covers the three states of the language list: absent, empty and filled.
    for (const LanternmothConfig& config : {absent, LanternmothConfig{{}, 1, std::vector<std::string>{}},
                                            LanternmothConfig{{"x"}, 12, std::vector<std::string>{"js-family"}}})
        EXPECT_EQ(decodeConfig(toJson(config).dump()), config);
}

TEST(LanternmothConfig, EqualityTellsAbsentFromEmptyLanguages) {
    // The loading table relies on this difference: if the two compared equal, its rows for null
    // and [] could not tell one result from the other.
    EXPECT_NE((LanternmothConfig{{}, 3, std::nullopt}), (LanternmothConfig{{}, 3, std::vector<std::string>{}}));
    // The order of the exclude patterns counts too, so the same patterns swapped make a different
    // configuration.
    EXPECT_NE((LanternmothConfig{{"a", "b"}, 3, std::nullopt}), (LanternmothConfig{{"b", "a"}, 3, std::nullopt}));
}

} // namespace
} // namespace lanternmoth
