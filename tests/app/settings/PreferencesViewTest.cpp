/*
 * Drives the preferences window against the settings it edits: a test writes values through
 * PreferencesManager, opens the window, works its child widgets by object name, then checks both
 * the stored value and what the widgets show. Data flows both ways, since a control writes its key
 * and a key written from elsewhere updates the open control. The fixture clears the settings
 * before each test and deletes a window that is still open afterwards, so tests share no stored
 * state. The last test sets the window's cache clearing against a running ProjectStore scan and
 * compares the models by their call edges.
 */
#include "app/AppTestSupport.h"
#include "app/KeyEvents.h"

#include "Cache/ProjectCache.h"
#include "settings/ExcludePatternDelegate.h"
#include "settings/ExcludePatternEditor.h"
#include "settings/LanguageSwitches.h"
#include "settings/PreferencesManager.h"
#include "settings/PreferencesView.h"
#include "store/ProjectStore.h"
#include "widgets/SegmentedPicker.h"
#include "widgets/Stepper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace lanternmoth {
namespace {

using namespace lanternmoth::testing;

using Patterns = std::vector<std::string>;

// Decodes the JSON held under the key itself instead of asking the typed getters. An empty
// optional never equals a Patterns value, so a list that fails to decode cannot pass for an empty
// one.
std::optional<Patterns> storedList(const QString& key) {
    return PreferencesManager::decodeJSONArray(PreferencesManager::value(key).toByteArray());
}

class PreferencesViewTest : public ::testing::Test {
protected:
    void SetUp() override { clearSettings(); }

    /// A window as the settings command opens it; it deletes itself when closed.
    PreferencesView& open() {
        // The new window has no parent, and the assignment forgets the previous pointer, so an
        // earlier window must be closed or deleted before open() is called again.
        window_ = new PreferencesView;
        return *window_;
    }
    void TearDown() override { delete window_.data(); }

    template <typename W>
    W* child(const char* name) const {
        // ASSERT macros need a function returning void, so a missing widget is recorded with
        // EXPECT_NE under its name, and null goes back to the caller.
        W* widget = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString currentTab() const {
        // With no name given, findChild takes the first match, so this relies on the window having
        // one QTabWidget. It reads the visible title, not the stored tag: "Appearance" against
        // "appearance".
        auto* tabs = window_->findChild<QTabWidget*>();
        return tabs->tabText(tabs->currentIndex());
    }

    // Becomes null when the window is destroyed, by closing or by delete. TearDown therefore does
    // not delete it twice, and a test can wait for a close by watching isNull().
    QPointer<PreferencesView> window_;
};

TEST(PreferencesFormat, DepthClampAndOpacityLabel) {
    // Pairs of stored and shown depth: 0 and -4 rise to 1, 20 falls to 12, and values from 1 to 12
    // pass unchanged.
    for (auto [stored, shown] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {-4, 1}, {1, 1}, {7, 7}, {12, 12}, {20, 12}})
        EXPECT_EQ(clampedDepth(stored), shown) << stored;
    // The label has two decimals whatever the value: 0.3 is padded to 0.30 and 1.456 rounds to
    // 1.46.
    EXPECT_EQ(edgeOpacityLabel(0.55), QStringLiteral("Edge opacity: 0.55"));
    EXPECT_EQ(edgeOpacityLabel(0.3), QStringLiteral("Edge opacity: 0.30"));
    EXPECT_EQ(edgeOpacityLabel(1.456), QStringLiteral("Edge opacity: 1.46")); // unclamped
}

TEST_F(PreferencesViewTest, ExcludeEditorTrimsDeduplicatesAndSorts) {
    // Text that trims to nothing is refused, and the refusal must not write the default list as a
    // side effect.
    EXPECT_FALSE(ExcludePatternEditor::add(QStringLiteral(" \n\t ")));
    EXPECT_FALSE(PreferencesManager::isStored(SettingsKey::globalExcludePatternsJSON));

    ASSERT_TRUE(ExcludePatternEditor::add(QStringLiteral("  **/dist/**\n")));
    const Patterns expected{"**/.git/**", "**/__pycache__/**", "**/dist/**", "**/node_modules/**"};
    EXPECT_EQ(storedList(SettingsKey::globalExcludePatternsJSON), expected);
    // A duplicate still returns true although the list stays the same, so the result tells that
    // the text held a pattern, not that the list grew.
    ASSERT_TRUE(ExcludePatternEditor::add(QStringLiteral("**/dist/**")));
    EXPECT_EQ(storedList(SettingsKey::globalExcludePatternsJSON), expected);

    for (const std::string& pattern : expected)
        ExcludePatternEditor::remove(pattern);
    // A stored empty array is a valid choice of no patterns. It must not bring the built-in ones
    // back, unlike a value that cannot be read as a list.
    EXPECT_EQ(PreferencesManager::value(SettingsKey::globalExcludePatternsJSON).toByteArray(), QByteArray("[]"));
    EXPECT_TRUE(PreferencesManager::globalExcludePatterns().empty());
}

TEST_F(PreferencesViewTest, ExcludeEditorStartsFromThePatternsScansUse) {
    // An unreadable stored list makes scans use the built-in patterns; a first edit keeps them.
    PreferencesManager::setValue(SettingsKey::globalExcludePatternsJSON, QByteArray("{}"));
    // "{}" is valid JSON but not an array, so it does not decode to a list, and the editor must
    // offer the same three patterns that scans fall back to.
    EXPECT_EQ(ExcludePatternEditor::patterns(), (Patterns{"**/.git/**", "**/__pycache__/**", "**/node_modules/**"}));
    ExcludePatternEditor::add(QStringLiteral("build/**"));
    EXPECT_EQ(storedList(SettingsKey::globalExcludePatternsJSON),
              (Patterns{"**/.git/**", "**/__pycache__/**", "**/node_modules/**", "build/**"}));
}

TEST_F(PreferencesViewTest, ExcludeFieldAndRows) {
    open();
    auto* field = child<QLineEdit>("newExclude");
    auto* add = child<QPushButton>("addExclude");
    EXPECT_FALSE(add->isEnabled());
    field->setText(QStringLiteral("   "));
    // The button follows the trimmed text, so blanks alone leave it disabled, in step with what
    // ExcludePatternEditor::add() refuses.
    EXPECT_FALSE(add->isEnabled());
    field->setText(QStringLiteral(" vendor/** "));
    ASSERT_TRUE(add->isEnabled());
    emit field->returnPressed(); // Return adds nothing
    EXPECT_FALSE(PreferencesManager::isStored(SettingsKey::globalExcludePatternsJSON));
    add->click();
    EXPECT_TRUE(field->text().isEmpty());

    auto* list = child<QListView>("excludePatterns");
    // Reads the model afresh on each call, so the same lambda serves after each change to the
    // list.
    const auto shownPatterns = [&] {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts << list->model()->index(row, 0).data().toString();
        return texts;
    };
    EXPECT_EQ(shownPatterns(), (QStringList{"**/.git/**", "**/__pycache__/**", "**/node_modules/**", "vendor/**"}));

    // The trash mark of the first row removes that row's pattern; so does Delete on a row.
    window_->show();
    // The list has to be on the visible tab: visualRect() needs a laid-out view, and the key press
    // further down needs a widget that can take focus.
    window_->findChild<QTabWidget*>()->setCurrentIndex(1);
    QApplication::setActiveWindow(window_);
    // visualRect() answers in viewport coordinates, which is why the events go to the viewport and
    // not to the list itself.
    const QPoint trash = ExcludePatternDelegate::trashRect(list->visualRect(list->model()->index(0, 0))).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument lists what is still held down after the event, so it is the
        // left button on press and none on release.
        QMouseEvent event(type, trash, list->viewport()->mapToGlobal(trash), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    // Waits rather than checks at once, so the removal may also take place after the mouse handler
    // has returned.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 3; }));
    EXPECT_EQ(shownPatterns(), (QStringList{"**/__pycache__/**", "**/node_modules/**", "vendor/**"}));
    list->setCurrentIndex(list->model()->index(2, 0));
    list->setFocus();
    pressKey(window_->windowHandle(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(storedList(SettingsKey::globalExcludePatternsJSON), (Patterns{"**/__pycache__/**", "**/node_modules/**"}));

    // A pattern holding a line break shows it as a mark, on one line.
    PreferencesManager::setValue(SettingsKey::globalExcludePatternsJSON, QByteArray(R"(["a\nb/**"])"));
    // The raw literal keeps the backslash and n, so the line break appears only when the JSON is
    // decoded. The open list must follow a key written from outside.
    EXPECT_EQ(shownPatterns(), QStringList{QStringLiteral("a\u21B5b/**")});
}

TEST_F(PreferencesViewTest, LanguageSwitchesShowWhatScansUse) {
    // An empty array and text that does not parse both count as every language on, so the switches
    // must show on for either.
    for (const QByteArray& stored : {QByteArray("[]"), QByteArray("not json")}) {
        PreferencesManager::setValue(SettingsKey::enabledLanguageIdsJSON, stored);
        EXPECT_TRUE(LanguageSwitches::isOn("js-family")) << stored.constData();
        EXPECT_TRUE(LanguageSwitches::isOn("python")) << stored.constData();
    }
    clearSettings();
    open();
    auto* js = child<QCheckBox>("js-family");
    auto* python = child<QCheckBox>("python");
    EXPECT_TRUE(js->isChecked());
    EXPECT_TRUE(python->isChecked());

    python->click();
    // Nothing was stored while both were on, so switching one off has to write the remaining one
    // explicitly.
    EXPECT_EQ(storedList(SettingsKey::enabledLanguageIdsJSON), (Patterns{"js-family"}));
    EXPECT_FALSE(python->isChecked());
    // The last switch on stays on: an empty list would mean every language.
    EXPECT_FALSE(js->isEnabled());
    // Calls the function directly, past the disabled checkbox: the rule that one language stays on
    // must hold there as well.
    LanguageSwitches::setOn("js-family", false);
    EXPECT_EQ(storedList(SettingsKey::enabledLanguageIdsJSON), (Patterns{"js-family"}));

    python->click();
    EXPECT_EQ(storedList(SettingsKey::enabledLanguageIdsJSON), (Patterns{"js-family", "python"}));
    // With two languages on again, neither is the last one, so the lock on the first is lifted.
    EXPECT_TRUE(js->isEnabled());
    EXPECT_EQ(PreferencesManager::enabledLanguageIds(), (Patterns{"js-family", "python"}));
}

TEST_F(PreferencesViewTest, ControlsWriteTheirKeysAtOnceAndFollowThem) {
    PreferencesManager::setValue(SettingsKey::defaultMaxDepth, 20);
    open();
    auto* depth = child<Stepper>("defaultMaxDepth");
    EXPECT_EQ(depth->label()->text(), QStringLiteral("Default max depth: 12"));
    // The step starts from the shown value: 20 is shown as 12, so one step down stores 11, not 19.
    depth->decrementButton()->click();
    EXPECT_EQ(PreferencesManager::defaultMaxDepth(), 11);
    // A stored 0 is shown as 1, the lower bound, so there is nothing left to step down to.
    PreferencesManager::setValue(SettingsKey::defaultMaxDepth, 0);
    EXPECT_EQ(depth->label()->text(), QStringLiteral("Default max depth: 1"));
    EXPECT_FALSE(depth->decrementButton()->isEnabled());

    auto* format = child<QComboBox>("defaultExportFormat");
    EXPECT_EQ(format->currentText(), QStringLiteral("JSON"));
    format->setCurrentIndex(2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test emits it by hand.
    emit format->activated(2);
    EXPECT_EQ(PreferencesManager::text(SettingsKey::defaultExportFormat), QStringLiteral("svg"));

    auto* onboarding = child<QCheckBox>("showOnboardingOnLaunch");
    EXPECT_TRUE(onboarding->isChecked());
    onboarding->click();
    // The second argument is the fallback. Passing true means a false result can only come from a
    // stored value.
    EXPECT_FALSE(PreferencesManager::flag(SettingsKey::showOnboardingOnLaunch, true));

    auto* nodeSize = child<SegmentedPicker>("graphNodeSize");
    EXPECT_EQ(nodeSize->currentTag(), QStringLiteral("medium"));
    nodeSize->segment(QStringLiteral("large"))->click();
    EXPECT_EQ(PreferencesManager::text(SettingsKey::graphNodeSize), QStringLiteral("large"));
    EXPECT_EQ(nodeSize->currentTag(), QStringLiteral("large"));

    auto* scheme = child<SegmentedPicker>("colorScheme");
    EXPECT_EQ(scheme->currentTag(), QStringLiteral("system"));
    scheme->segment(QStringLiteral("dark"))->click();
    EXPECT_EQ(PreferencesManager::text(SettingsKey::colorScheme), QStringLiteral("dark"));

    auto* label = child<QLabel>("edgeOpacityLabel");
    EXPECT_EQ(label->text(), QStringLiteral("Edge opacity: 0.55"));
    auto* slider = child<QSlider>("edgeOpacity");
    // The slider counts in thousandths, since 0.55 stands at 550 below, so its maximum stores 1.0.
    slider->setValue(slider->maximum());
    EXPECT_DOUBLE_EQ(PreferencesManager::edgeOpacity(), 1.0);
    EXPECT_EQ(label->text(), QStringLiteral("Edge opacity: 1.00"));
    // Text that gives no usable number must bring both label and slider back to the default 0.55.
    PreferencesManager::setValue(SettingsKey::edgeOpacity, QStringLiteral("nan"));
    EXPECT_EQ(label->text(), QStringLiteral("Edge opacity: 0.55"));
    EXPECT_EQ(slider->value(), 550);
}

TEST_F(PreferencesViewTest, OpensOnTheStoredTabAndFollowsIt) {
    PreferencesManager::setValue(SettingsKey::preferencesSelectedTab, QStringLiteral("appearance"));
    open();
    EXPECT_EQ(currentTab(), QStringLiteral("Appearance"));
    window_->findChild<QTabWidget*>()->setCurrentIndex(0);
    EXPECT_EQ(PreferencesManager::text(SettingsKey::preferencesSelectedTab), QStringLiteral("general"));
    // What "Exclude More…" writes shows while the window is open, and when it next opens.
    PreferencesManager::setValue(SettingsKey::preferencesSelectedTab, QStringLiteral("scanning"));
    EXPECT_EQ(currentTab(), QStringLiteral("Scanning"));
    window_->show();
    window_->close();
    // The window's deletion may follow its close through the event loop, so the test waits for the
    // pointer to turn null before it opens a second window.
    EXPECT_TRUE(waitUntil([&] { return window_.isNull(); }));
    open();
    EXPECT_EQ(currentTab(), QStringLiteral("Scanning"));
}

TEST_F(PreferencesViewTest, CacheLocationOrUnavailable) {
    open();
    const auto root = ProjectCache::cacheRootURL();
    ASSERT_TRUE(root);
    EXPECT_EQ(child<QLabel>("cacheLocation")->text(), QString::fromStdString(root->string()));
    // Clears the QPointer too, so the open() below starts with no window left behind.
    delete window_.data();

    // A data folder that cannot be created: a regular file stands where it would go.
    TempDir scratch;
    writeFile(scratch / "file", "x");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((scratch / "file" / "data").string()));
    open();
    EXPECT_EQ(child<QLabel>("cacheLocation")->text(), QStringLiteral("Unavailable"));
    auto* clear = child<QPushButton>("clearCache");
    clear->click(); // still asks the cache, which does nothing
    EXPECT_TRUE(waitUntil([&] { return clear->isEnabled(); })) << "the button comes back when the clearing is done";
    // The environment belongs to the whole process, so the old value has to return for later
    // tests. It is put back after the wait, when the clearing is done.
    qputenv("XDG_DATA_HOME", saved);
}

} // namespace
} // namespace lanternmoth

namespace lanternmoth {
namespace {

// Counts each edge at its calling end. Adding refsIn would count the same edges a second time from
// the other end.
std::size_t edgeCount(const ProjectIR& model) {
    std::size_t edges = 0;
    for (const auto& [id, symbol] : model.symbols)
        edges += symbol.refsOut.size();
    return edges;
}

TEST_F(PreferencesViewTest, ClearCacheDuringAScanCorruptsNothing) {
    TempDir project;
    // Writes 1500 modules, 100 to a package (file 1499 lands in pkg14). In each, h calls g, which
    // gives 3000 symbols and 1500 edges.
    for (int file = 0; file < 1500; ++file)
        writeFile(project / ("pkg" + std::to_string(file / 100)) / ("m" + std::to_string(file) + ".py"),
                  "def g" + std::to_string(file) + "():\n    return 1\n\ndef h" + std::to_string(file) +
                      "():\n    return g" + std::to_string(file) + "()\n");
    const QString root = QString::fromStdString(project.path().string());
    ProjectStore store{QString()};
    // The state may still be ready from an earlier scan, so this relies on scan() leaving that
    // state before it returns. Otherwise the wait would end at once.
    const auto scanToEnd = [&] {
        store.scan(root);
        return waitUntil([&] { return store.scanState().kind == ProjectStore::ScanState::Kind::ready; },
                         std::chrono::minutes(2));
    };
    ASSERT_TRUE(scanToEnd());
    const std::size_t edges = edgeCount(*store.ir());
    ASSERT_EQ(edges, 1500u);

    open();
    auto* clear = child<QPushButton>("clearCache");
    std::set<ScanPhase> clearedIn;
    QObject::connect(&store, &ProjectStore::scanProgressChanged, clear, [&] {
        // insert().second is true only the first time a phase is seen, so each phase gets one
        // click at most, and only after some of its work has been processed.
        if (store.scanProgress() && store.scanProgress()->processed > 0 && clearedIn.insert(store.scanProgress()->phase).second)
            clear->click();
    });
    ASSERT_TRUE(scanToEnd());
    std::cout << "[ figures  ] cleared during phases:";
    for (ScanPhase phase : clearedIn)
        std::cout << " " << toWord(phase);
    std::cout << "; call edges in that scan's model: " << edgeCount(*store.ir()) << " of " << edges << "\n";
    EXPECT_EQ(edgeCount(*store.ir()), edges) << "records gone before linking are analysed again";
    // Lets the last clearing finish first, so it cannot reach into the next scan.
    ASSERT_TRUE(waitUntil([&] { return clear->isEnabled(); }));
    // The scan below has to run without clicks. The lambda also refers to clearedIn, which is
    // destroyed before the store, so the connection must not outlive this point.
    QObject::disconnect(&store, &ProjectStore::scanProgressChanged, clear, nullptr);

    // The next scan rebuilds whatever the clearing took away.
    ASSERT_TRUE(scanToEnd());
    EXPECT_EQ(edgeCount(*store.ir()), edges);
    EXPECT_EQ(store.ir()->symbols.size(), 3000u);
}

} // namespace
} // namespace lanternmoth
