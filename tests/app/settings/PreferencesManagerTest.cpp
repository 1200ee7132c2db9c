/*
 * Puts raw values into QSettings and checks what PreferencesManager and RecentProjectsManager make
 * of them: defaults for what cannot be read, limits for numbers out of range, and filtered lists.
 * A project's lanternmoth.json is laid over the stored settings by mergedConfig. Writes through
 * the managers are announced by a notifier, which direct QSettings writes do not go through. The
 * settings store is shared by all tests here, so the fixture clears it before each one.
 */
#include "app/AppTestSupport.h"
#include "settings/PreferencesManager.h"
#include "settings/RecentProjectsManager.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <limits>

namespace lanternmoth {
namespace {

using testing::clearSettings;
using Patterns = std::vector<std::string>;

// The patterns expected whenever no readable exclude list is stored.
const Patterns builtIn{"**/node_modules/**", "**/.git/**", "**/__pycache__/**"};

class PreferencesManagerTest : public ::testing::Test {
protected:
    // Without this, values stored by one test would be read by the next, and the checks of
    // defaults would depend on the order of the tests.
    void SetUp() override { clearSettings(); }
    // Lists are read from bytes only, so the JSON has to be stored as a QByteArray; the same text
    // stored as a QString is ignored.
    static void storeData(const QString& key, const char* bytes) { QSettings().setValue(key, QByteArray(bytes)); }
};

TEST_F(PreferencesManagerTest, NothingStoredGivesTheRegisteredDefaults) {
    const LanternmothConfig config = PreferencesManager::globalConfig();
    EXPECT_EQ(config.exclude, builtIn);
    EXPECT_EQ(config.maxDepth, 3);
    // The registered default names both languages, which scans the same as no list.
    EXPECT_EQ(config.enabledLanguages, (Patterns{"js-family", "python"}));
    EXPECT_FALSE(PreferencesManager::isStored(SettingsKey::defaultMaxDepth)) << "registering writes nothing";
    // The registered default, true, wins over the fallback passed in the call.
    EXPECT_TRUE(PreferencesManager::flag(SettingsKey::showOnboardingOnLaunch, false));
    EXPECT_FALSE(PreferencesManager::flag(SettingsKey::hasCompletedOnboarding, false));
    EXPECT_EQ(PreferencesManager::text(SettingsKey::preferencesSelectedTab), "general");
    EXPECT_DOUBLE_EQ(PreferencesManager::edgeOpacity(), 0.55);
}

// An empty array is a real choice, to exclude nothing, whereas an object or broken JSON brings the
// built-in patterns back. Elements that are not strings are dropped one by one: the 7 goes and its
// neighbours stay.
TEST_F(PreferencesManagerTest, StoredExcludeArrays) {
    const struct {
        const char* stored;
        Patterns expected;
    } cases[] = {
        {"[]", {}},
        {"{}", builtIn},
        {"not json", builtIn},
        {R"(["dist/**",7,"build/**"])", {"dist/**", "build/**"}},
        {R"(["a\/b"])", {"a/b"}},
    };
    for (const auto& c : cases) {
        storeData(SettingsKey::globalExcludePatternsJSON, c.stored);
        EXPECT_EQ(PreferencesManager::globalExcludePatterns(), c.expected) << c.stored;
    }
    QSettings().setValue(SettingsKey::globalExcludePatternsJSON, QStringLiteral("[]"));
    EXPECT_EQ(PreferencesManager::globalExcludePatterns(), builtIn) << "text is not data";
}

TEST_F(PreferencesManagerTest, StoredLanguageLists) {
    storeData(SettingsKey::enabledLanguageIdsJSON, "[]");
    // An empty list means no restriction and reads as no value at all, just like unreadable bytes.
    EXPECT_FALSE(PreferencesManager::enabledLanguageIds());
    storeData(SettingsKey::enabledLanguageIdsJSON, R"(["python"])");
    EXPECT_EQ(PreferencesManager::enabledLanguageIds(), Patterns{"python"});
    storeData(SettingsKey::enabledLanguageIdsJSON, "garbage");
    EXPECT_FALSE(PreferencesManager::enabledLanguageIds());
}

TEST_F(PreferencesManagerTest, LanguageListsNameOnlyKnownLanguages) {
    // Unknown ids are ignored; a list naming no known language scans every language, as the
    // empty list does.
    const struct {
        const char* stored;
        std::optional<Patterns> expected;
    } cases[] = {
        {R"(["ruby"])", std::nullopt},
        {R"(["ruby","cobol"])", std::nullopt},
        {R"(["ruby","python"])", Patterns{"python"}},
        {R"(["python","js-family","go"])", Patterns{"python", "js-family"}},
    };
    for (const auto& c : cases) {
        storeData(SettingsKey::enabledLanguageIdsJSON, c.stored);
        EXPECT_EQ(PreferencesManager::enabledLanguageIds(), c.expected) << c.stored;
        EXPECT_EQ(PreferencesManager::globalConfig().enabledLanguages, c.expected) << c.stored;
    }
    testing::TempDir project;
    storeData(SettingsKey::enabledLanguageIdsJSON, R"(["python"])");
    testing::writeFile(project / "lanternmoth.json", R"({"exclude":[],"maxDepth":3,"enabledLanguages":["ruby"]})");
    // Unlike the stored setting, a project list that ends up empty stays a present, empty list. It
    // has to, because no value would let the stored "python" through.
    EXPECT_EQ(PreferencesManager::mergedConfig(QString::fromStdString(project.path())).enabledLanguages, Patterns{})
        << "a project list of unknown languages is the empty list: every language";
    testing::writeFile(project / "lanternmoth.json",
                       R"({"exclude":[],"maxDepth":3,"enabledLanguages":["ruby","js-family"]})");
    EXPECT_EQ(PreferencesManager::mergedConfig(QString::fromStdString(project.path())).enabledLanguages,
              Patterns{"js-family"});
}

// Text is parsed as a number first. "1e999" is too large for a double and counts as not finite,
// while 0.1 is a valid number below the lower limit and is raised to 0.3.
TEST_F(PreferencesManagerTest, EdgeOpacityThatIsNotAFiniteNumberIsTheDefault) {
    const struct {
        QVariant stored;
        double expected;
    } cases[] = {
        {QStringLiteral("nan"), 0.55},  {QStringLiteral("inf"), 0.55}, {QStringLiteral("-inf"), 0.55},
        {std::numeric_limits<double>::quiet_NaN(), 0.55}, {QStringLiteral("1e999"), 0.55},
        {QStringLiteral("0.8"), 0.8},   {QStringLiteral("0.1"), 0.3},  {QStringLiteral("junk"), 0.55},
    };
    for (const auto& c : cases) {
        QSettings().setValue(SettingsKey::edgeOpacity, c.stored);
        EXPECT_DOUBLE_EQ(PreferencesManager::edgeOpacity(), c.expected) << c.stored.toString().toStdString();
    }
    QSettings().setValue(SettingsKey::edgeOpacity, QStringLiteral("nan"));
    // storedEdgeOpacity replaces values that are not finite, as edgeOpacity does, but applies no
    // limits, so the 1.5 below comes back unchanged.
    EXPECT_DOUBLE_EQ(PreferencesManager::storedEdgeOpacity(), 0.55);
    QSettings().setValue(SettingsKey::edgeOpacity, QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(PreferencesManager::storedEdgeOpacity(), 1.5) << "a finite value is shown as stored";
}

TEST_F(PreferencesManagerTest, DepthSettingIsBroughtIntoRange) {
    // QSettings hands numbers back as text; both forms must read.
    const struct {
        // The range is 1 to 12: -4 becomes 1 and 40 becomes 12. A stored 0 is not raised to 1 but
        // reads as unset and gives the default 3, as does text that is no number.
        QVariant stored;
        std::int64_t expected;
    } cases[] = {{0, 3}, {-4, 1}, {40, 12}, {7, 7}, {QStringLiteral("7"), 7}, {QStringLiteral("seven"), 3}};
    for (const auto& c : cases) {
        QSettings().setValue(SettingsKey::defaultMaxDepth, c.stored);
        EXPECT_EQ(PreferencesManager::globalConfig().maxDepth, c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(PreferencesManagerTest, FlagsStoredAsTextOrGarbage) {
    QSettings().setValue(SettingsKey::showOnboardingOnLaunch, QStringLiteral("false"));
    // The fallback is true, so a false result shows that the stored text was really read.
    EXPECT_FALSE(PreferencesManager::flag(SettingsKey::showOnboardingOnLaunch, true));
    QSettings().setValue(SettingsKey::showOnboardingOnLaunch, QStringLiteral("maybe"));
    EXPECT_TRUE(PreferencesManager::flag(SettingsKey::showOnboardingOnLaunch, true));
}

TEST_F(PreferencesManagerTest, ProjectFileOverridesForOneScan) {
    testing::TempDir project;
    storeData(SettingsKey::enabledLanguageIdsJSON, R"(["python"])");
    storeData(SettingsKey::globalExcludePatternsJSON, R"(["global/**"])");
    // An empty exclude list in the file leaves the global patterns in force, but an empty language
    // list replaces the global one; only a missing list inherits "python". A depth of 0 becomes 1
    // here, not the default as in the stored setting.
    const struct {
        const char* file;
        Patterns exclude;
        std::int64_t depth;
        std::optional<Patterns> languages;
    } cases[] = {
        {R"({"exclude":[],"maxDepth":0})", {"global/**"}, 1, Patterns{"python"}},
        {R"({"exclude":["x/**"],"maxDepth":50,"enabledLanguages":[]})", {"x/**"}, 12, Patterns{}},
        {R"({"exclude":["x/**"],"maxDepth":5,"enabledLanguages":["js-family"]})", {"x/**"}, 5, Patterns{"js-family"}},
    };
    for (const auto& c : cases) {
        testing::writeFile(project / "lanternmoth.json", c.file);
        const LanternmothConfig merged = PreferencesManager::mergedConfig(QString::fromStdString(project.path()));
        EXPECT_EQ(merged.exclude, c.exclude) << c.file;
        EXPECT_EQ(merged.maxDepth, c.depth) << c.file;
        EXPECT_EQ(merged.enabledLanguages, c.languages) << c.file;
    }
    testing::writeFile(project / "lanternmoth.json", "{ broken");
    // A file that does not parse is ignored as a whole, leaving the global configuration.
    EXPECT_EQ(PreferencesManager::mergedConfig(QString::fromStdString(project.path())),
              PreferencesManager::globalConfig());
}

TEST_F(PreferencesManagerTest, WritesAnnounceTheirKey) {
    QStringList announced;
    auto connection = QObject::connect(&PreferencesManager::notifier(), &SettingsNotifier::changed,
                                       [&](const QString& key) { announced << key; });
    PreferencesManager::setValue(SettingsKey::colorScheme, QStringLiteral("dark"));
    PreferencesManager::remove(SettingsKey::colorScheme);
    // The lambda holds a reference to a local list and the notifier outlives this test, so the
    // connection must end before the list does.
    QObject::disconnect(connection);
    // The key appears twice because removing a value is announced just like setting one.
    EXPECT_EQ(announced, QStringList({SettingsKey::colorScheme, SettingsKey::colorScheme}));
    EXPECT_EQ(PreferencesManager::text(SettingsKey::colorScheme), "system");
}

TEST_F(PreferencesManagerTest, RecentsAreStandardizedNewestFirstAndCapped) {
    // This path is cleaned to "/a/c", so adding that next must not create a second entry.
    RecentProjectsManager::addRecent(QStringLiteral("/a/b/../c"));
    RecentProjectsManager::addRecent(QStringLiteral("/a/c"));
    EXPECT_EQ(RecentProjectsManager::getRecents(), QStringList{"/a/c"});

    // Eleven paths on top of "/a/c" make twelve entries. The cap of ten drops the two oldest,
    // "/a/c" and "/p/0", which leaves "/p/1" at the back.
    for (int i = 0; i < 11; ++i)
        RecentProjectsManager::addRecent(QStringLiteral("/p/%1").arg(i));
    QStringList recents = RecentProjectsManager::getRecents();
    ASSERT_EQ(recents.size(), 10);
    EXPECT_EQ(recents.front(), "/p/10");
    EXPECT_EQ(recents.back(), "/p/1");

    // The trailing slash is removed before comparing, so the known entry moves to the front and
    // the count stays at ten.
    RecentProjectsManager::addRecent(QStringLiteral("/p/5/"));
    recents = RecentProjectsManager::getRecents();
    EXPECT_EQ(recents.size(), 10);
    EXPECT_EQ(recents.front(), "/p/5");
    EXPECT_EQ(recents.count("/p/5"), 1);

    // An empty path is ignored and pushes nothing out.
    RecentProjectsManager::addRecent(QString());
    EXPECT_EQ(RecentProjectsManager::getRecents().size(), 10);

    RecentProjectsManager::clearRecents();
    EXPECT_TRUE(RecentProjectsManager::getRecents().isEmpty());
    // Clearing removes the key itself instead of storing an empty list.
    EXPECT_FALSE(QSettings().contains(SettingsKey::recentProjects));
}

TEST_F(PreferencesManagerTest, ScanningTheNewestRecentAgainWritesNothing) {
    RecentProjectsManager::addRecent(QStringLiteral("/p/old"));
    RecentProjectsManager::addRecent(QStringLiteral("/p/new"));
    QStringList written;
    auto connection = QObject::connect(&PreferencesManager::notifier(), &SettingsNotifier::changed,
                                       [&](const QString& key) { written << key; });
    RecentProjectsManager::addRecent(QStringLiteral("/p/new/"));
    // The cleaned path is already at the front, so nothing is stored and listeners are not woken.
    EXPECT_TRUE(written.isEmpty());
    RecentProjectsManager::addRecent(QStringLiteral("/p/old"));
    QObject::disconnect(connection);
    // Moving an older entry to the front changes the list, and the change is announced once.
    EXPECT_EQ(written, QStringList{SettingsKey::recentProjects});
    EXPECT_EQ(RecentProjectsManager::getRecents(), QStringList({"/p/old", "/p/new"}));
}

TEST_F(PreferencesManagerTest, RecentsSurviveTheSettingsFileRoundTrip) {
    // One entry comes back from the file as a plain text, not a list.
    RecentProjectsManager::addRecent(QStringLiteral("/only/one"));
    QSettings().sync();
    EXPECT_EQ(RecentProjectsManager::getRecents(), QStringList{"/only/one"});
    // A number is neither a text nor a list of texts, so it reads as no recents.
    QSettings().setValue(SettingsKey::recentProjects, 42);
    EXPECT_TRUE(RecentProjectsManager::getRecents().isEmpty());
}

TEST_F(PreferencesManagerTest, AHugeStoredRecentListReadsAsItsTenNewest) {
    QStringList stored;
    for (int i = 0; i < 100'000; ++i)
        stored << QStringLiteral("/p/%1").arg(i);
    QSettings().setValue(SettingsKey::recentProjects, stored);
    // The cap applies on reading too, not only when adding. The list is stored newest first, so
    // the first ten are the ones to keep.
    EXPECT_EQ(RecentProjectsManager::getRecents(), stored.first(10));
    RecentProjectsManager::addRecent(QStringLiteral("/new"));
    // The new entry takes one of the ten places, leaving nine for the old list.
    EXPECT_EQ(RecentProjectsManager::getRecents(), QStringList{"/new"} + stored.first(9));
}

TEST_F(PreferencesManagerTest, CanonicallyEquivalentRecentsAreOne) {
    // The accented letter is one code point here and a plain e with a combining accent in the next
    // call. They look alike but differ as strings, so the comparison has to treat equivalent forms
    // as equal.
    RecentProjectsManager::addRecent(QStringLiteral("/tmp/caf\u00E9"));
    RecentProjectsManager::addRecent(QStringLiteral("/tmp/cafe\u0301"));
    EXPECT_EQ(RecentProjectsManager::getRecents().size(), 1);
}

} // namespace
} // namespace lanternmoth
