/*
 * Runs the sidebar against a real ProjectStore that scans a small Python project, and checks that
 * the list, filters, stepper, diff summary and diagnostics agree with the store. Input goes in
 * through the widgets or the store, and results are read from the other side. Scans, selection and
 * some control writes finish later through the event loop, so tests wait on a condition instead of
 * checking at once. Most tests begin with scanProject(), and the expected rows and counts all
 * derive from the call graph in coreModule. The closing tests check the text and colour helpers
 * without a sidebar.
 */
#include "app/AppTestSupport.h"

#include "widgets/AppStyle.h"

#include "sidebar/DiagnosticListModel.h"
#include "sidebar/DiffSummary.h"
#include "store/ProjectStore.h"
#include "widgets/SegmentedPicker.h"
#include "sidebar/SidebarView.h"
#include "widgets/Stepper.h"
#include "sidebar/SymbolListModel.h"
#include "sidebar/SymbolListRows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace lanternmoth::testing;

// f is called by b, c and Cart.total; c by d; d by e. Two imports do not resolve.
constexpr const char* coreModule = R"(import missing_module
from pkg.nowhere import thing

def f():
    return 1

def b():
    return f()

def c():
    return f()

def d():
    return c()

def e():
    return d()

class Cart:
    def total(self):
        return f()
)";

// Ids are path, name and kind. A method carries no class name, so Cart's method is
// "pkg/core.py:total:method".
std::string idOf(const char* name, const char* kind = "function") {
    return std::string("pkg/core.py:") + name + ":" + kind;
}

// Each test gets its own project folder, store and sidebar. SetUp only writes the module, so a
// test can still look at the sidebar before any scan.
class SidebarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearSettings();
        writeFile(project_ / "pkg" / "core.py", coreModule);
    }

    void scanProject() {
        store_.scan(QString::fromStdString(project_.path().string()));
        ASSERT_TRUE(waitUntil([&] { return store_.scanState().kind == ProjectStore::ScanState::Kind::ready; }));
        // A finished scan selects a symbol by itself, possibly after the state turns ready.
        // Waiting for that keeps it from overriding a selection the test makes next.
        ASSERT_TRUE(waitUntil([&] { return store_.selectedSymbolId().has_value(); }));
    }
    void selectAndWait(const std::string& id) {
        store_.select(id);
        // The selection and the rows settle separately, so both are awaited. The short spin after
        // them lets events that are still queued run.
        ASSERT_TRUE(waitUntil([&] { return store_.selectedSymbolId() == id && !sidebar_.rowsPending(); }));
        spinEventLoop(std::chrono::milliseconds(20));
    }

    std::vector<std::string> rows() const {
        // The cast is unchecked, so the list has to use SymbolListModel directly, with no proxy
        // model in between.
        const auto* model = static_cast<const SymbolListModel*>(list()->model());
        std::vector<std::string> ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(model->idAt(row));
        return ids;
    }
    template <typename W>
    W* child(const char* name) const {
        W* widget = sidebar_.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QAbstractItemView* list() const { return child<QAbstractItemView>("symbolList"); }
    SegmentedPicker* picker() const { return child<SegmentedPicker>("kindPicker"); }
    // Most tests never show the sidebar, and isVisible() would then be false for every child.
    // isHidden() tells whether the widget itself was hidden.
    bool shown(const char* name) const { return !child<QWidget>(name)->isHidden(); }

    TempDir project_;
    ProjectStore store_{QString()};
    // Holds a reference to store_, so it must be declared after it: members are destroyed in
    // reverse order, and the sidebar goes first.
    SidebarView sidebar_{store_};
};

TEST_F(SidebarViewTest, BeforeAnyScanOnlyTheFieldAndPickerAreLive) {
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(shown("symbolCount"));
    EXPECT_FALSE(shown("diffSummary"));
    EXPECT_FALSE(shown("levelDeltas"));
    EXPECT_FALSE(shown("diagnostics"));
    // These controls stay in place but disabled until there is a model, unlike the hidden groups
    // above.
    EXPECT_FALSE(child<QWidget>("diffRow")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("impactedOnly")->isEnabled());
    EXPECT_FALSE(child<Stepper>("maxDepth")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("searchField")->isEnabled());
    EXPECT_EQ(child<QLabel>("sidebarTitle")->text(), QStringLiteral("Symbols"));
    EXPECT_TRUE(shown("sidebarTitle"));
    // No segment is marked while no kind filter is set.
    EXPECT_TRUE(picker()->currentTag().isEmpty());
}

TEST_F(SidebarViewTest, ListFollowsSearchTextAndKindPicker) {
    scanProject();
    // The seven are the functions f, b, c, d and e, the class Cart and its method total.
    EXPECT_EQ(child<QLabel>("symbolCount")->text(), QStringLiteral("7 symbols"));
    EXPECT_EQ(rows(), store_.filteredSymbolIds());
    EXPECT_EQ(rows().size(), 7u);

    child<QLineEdit>("searchField")->setText(QStringLiteral("  CART "));
    // The store keeps the text exactly as typed. Trimming and ignoring case belong to the
    // matching, so "  CART " still finds Cart.
    EXPECT_EQ(store_.searchText(), QStringLiteral("  CART ")); // written at once
    EXPECT_EQ(rows(), (std::vector<std::string>{idOf("Cart", "class")}));
    child<QLineEdit>("searchField")->clear();

    picker()->segment(QStringLiteral("method"))->click();
    // Must be checked before anything runs the event loop, because the deferred write would land
    // there.
    EXPECT_FALSE(store_.kindFilter().has_value()); // the write is deferred
    ASSERT_TRUE(waitUntil([&] { return store_.kindFilter() == SymbolKind::method; }));
    EXPECT_EQ(picker()->currentTag(), QStringLiteral("method"));
    EXPECT_EQ(rows(), (std::vector<std::string>{idOf("total", "method")}));

    child<QAbstractButton>("allKinds")->click();
    ASSERT_TRUE(waitUntil([&] { return !store_.kindFilter().has_value(); }));
    EXPECT_TRUE(picker()->currentTag().isEmpty());
    EXPECT_EQ(rows().size(), 7u); // the class is listed again, with no filter only

    store_.setKindFilter(SymbolKind::classType); // set elsewhere: no segment stands for it
    // An empty tag therefore does not prove that no filter is set: the class filter is active
    // here, and the rows show it.
    EXPECT_TRUE(picker()->currentTag().isEmpty());
    EXPECT_EQ(rows(), (std::vector<std::string>{idOf("Cart", "class")}));
}

TEST_F(SidebarViewTest, ImpactedOnlyKeepsTheSelectionAndTwoLevelsOfCallers) {
    scanProject();
    // Depth 5 would reach all callers of f, so the cut after two levels comes from the filter and
    // not from the depth.
    store_.updateMaxDepth(5);
    selectAndWait(idOf("f"));
    auto* impacted = child<QCheckBox>("impactedOnly");
    ASSERT_TRUE(impacted->isEnabled());
    impacted->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return !sidebar_.rowsPending(); }));
    // e calls f at level 3 and stays out although the depth reaches it.
    EXPECT_EQ(rows(), (std::vector<std::string>{idOf("b"), idOf("c"), idOf("d"), idOf("f"), idOf("total", "method")}));
    ASSERT_TRUE(list()->selectionModel()->currentIndex().isValid());
    // The current row must follow the symbol when the rows change: f is row 3 of the five listed.
    EXPECT_EQ(rows()[static_cast<std::size_t>(list()->currentIndex().row())], idOf("f"));

    store_.clearSelection();
    ASSERT_TRUE(waitUntil([&] { return !store_.selectedSymbolId(); }));
    // Without a selected symbol there is nothing to measure impact from, so all rows return. The
    // box keeps its tick for the next selection but cannot be changed meanwhile.
    EXPECT_EQ(rows().size(), 7u);
    EXPECT_TRUE(impacted->isChecked());
    EXPECT_FALSE(impacted->isEnabled());
}

TEST_F(SidebarViewTest, ChoosingARowSelectsItAndEmptySpaceKeepsTheSelection) {
    scanProject();
    const auto ids = rows();
    // Looks the row up by id instead of fixing a number, so the test does not depend on the sort
    // order.
    const int row = static_cast<int>(std::find(ids.begin(), ids.end(), idOf("d")) - ids.begin());
    list()->selectionModel()->setCurrentIndex(list()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitUntil([&] { return store_.selectedSymbolId() == idOf("d"); }));

    // Stands for a click on empty space. The store must keep d, and the list must mark d's row
    // again.
    list()->selectionModel()->clearSelection();
    // There is no condition to wait for when nothing should change, so the loop runs for a moment
    // to let a wrong write show itself.
    spinEventLoop(std::chrono::milliseconds(30));
    EXPECT_EQ(store_.selectedSymbolId(), idOf("d"));
    ASSERT_EQ(list()->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(list()->selectionModel()->selectedIndexes().front().row(), row);
}

TEST_F(SidebarViewTest, TheListsKeysMoveTheSelectionAlongTheRows) {
    scanProject();
    const auto ids = rows();
    ASSERT_GE(ids.size(), 3u);
    // Each step starts where the last one ended: End goes to the last row, Up to the one before
    // it, Home to the first, Down to the second, and Right stays there.
    const struct {
        Qt::Key key;
        std::string selected;
    } steps[] = {{Qt::Key_End, ids.back()}, {Qt::Key_Up, ids[ids.size() - 2]}, {Qt::Key_Home, ids.front()},
                 {Qt::Key_Down, ids[1]}, {Qt::Key_Right, ids[1]}};
    for (const auto& step : steps) {
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        // Sent straight to the list, so neither focus nor a shown window is needed.
        QCoreApplication::sendEvent(list(), &press);
        EXPECT_TRUE(waitUntil([&] { return store_.selectedSymbolId() == step.selected; })) << step.key;
    }
}

TEST_F(SidebarViewTest, StepperStaysWithinOneToTwelve) {
    scanProject();
    auto* stepper = child<Stepper>("maxDepth");
    store_.updateMaxDepth(12);
    EXPECT_EQ(stepper->label()->text(), QStringLiteral("Max depth: 12"));
    // At the upper bound only the way down is open. Its click is written later, hence the wait for
    // 11.
    EXPECT_FALSE(stepper->incrementButton()->isEnabled());
    stepper->decrementButton()->click();
    ASSERT_TRUE(waitUntil([&] { return store_.config().maxDepth == 11; }));
    store_.updateMaxDepth(1);
    EXPECT_FALSE(stepper->decrementButton()->isEnabled());
    // click() does nothing on a disabled button. The spin gives a deferred write time to appear
    // before the depth is checked.
    stepper->decrementButton()->click();
    spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(store_.config().maxDepth, 1);
}

TEST_F(SidebarViewTest, StepperButtonsStayPutFromOneDigitToTwo) {
    scanProject();
    sidebar_.resize(360, 700);
    // Widgets get their real positions only once the sidebar is sized and shown, so the comparison
    // would mean little without this.
    sidebar_.show();
    auto* stepper = child<Stepper>("maxDepth");
    const auto buttonsAt = [&](std::int64_t depth) {
        store_.updateMaxDepth(depth);
        // Lets the layout react to the new label text before positions are read in sidebar
        // coordinates.
        spinEventLoop(std::chrono::milliseconds(20));
        return std::pair{stepper->decrementButton()->mapTo(&sidebar_, QPoint()),
                         stepper->incrementButton()->mapTo(&sidebar_, QPoint())};
    };
    // From 9 to 10 the label gains a digit, the step most likely to push the buttons aside. The
    // next line compares both ends of the range.
    EXPECT_EQ(buttonsAt(9), buttonsAt(10));
    EXPECT_EQ(buttonsAt(1), buttonsAt(12));
}

TEST_F(SidebarViewTest, BaselineFillsTheSummaryAndDiffModeTheDeltas) {
    scanProject();
    // The baseline has an old caller of f that is gone now, and lacks the edge from b to f.
    std::string baseline = R"({"projectId":"1","lastScan":0,"diagnostics":[],"symbols":{)";
    // Builds one entry of the "symbols" object. Ids go in unescaped, which works because these
    // contain no quotes or backslashes.
    const auto symbol = [](const std::string& id, const char* kind, const std::vector<std::string>& in,
                           const std::vector<std::string>& out) {
        const auto list = [](const std::vector<std::string>& ids) {
            std::string text = "[";
            // The text starts as "[", so a size above 1 means an id is already there and a comma
            // is due: two ids give ["a","b"].
            for (const auto& id : ids)
                text += (text.size() > 1 ? ",\"" : "\"") + id + "\"";
            return text + "]";
        };
        return "\"" + id + R"(":{"id":")" + id + R"(","kind":")" + kind +
               R"(","range":{"startLine":1,"startCol":1,"endLine":1,"endCol":1},"refsIn":)" + list(in) +
               R"(,"refsOut":)" + list(out) + "}";
    };
    // An edge is written at both ends: f names c and old under refsIn, and each of them names f
    // under refsOut.
    baseline += symbol(idOf("f"), "function", {idOf("c"), idOf("old")}, {}) + ",";
    baseline += symbol(idOf("old"), "function", {}, {idOf("f")}) + ",";
    baseline += symbol(idOf("c"), "function", {}, {idOf("f")}) + "}}";
    const fs::path file = project_ / "baseline.json";
    writeFile(file, baseline);

    EXPECT_FALSE(shown("baselineLoading"));
    store_.loadBaseline(QString::fromStdString(file.string()));
    // Checked straight after the call, before the event loop can deliver the finished baseline.
    EXPECT_TRUE(shown("baselineLoading"));
    ASSERT_TRUE(waitUntil([&] { return store_.diffResult().has_value(); }));
    EXPECT_FALSE(shown("baselineLoading"));
    // Added: b, d, e, Cart, total and the edges b→f, d→c, e→d, total→f; removed: old, old→f.
    EXPECT_TRUE(shown("diffSummary"));
    // Now there are 5 edges and 7 symbols, against 2 and 3 in the baseline. They share the edge
    // c→f and the symbols c and f, which leaves +4/-1 and +5/-1.
    EXPECT_EQ(child<QLabel>("diffSummary")->text(), QStringLiteral("+4/-1 edges, +5/-1 symbols"));
    EXPECT_FALSE(shown("levelDeltas"));

    selectAndWait(idOf("f"));
    // A baseline and a selection are not enough: the deltas also need diff mode, which is switched
    // on next.
    EXPECT_FALSE(shown("levelDeltas"));
    child<QCheckBox>("diffMode")->click();
    ASSERT_TRUE(waitUntil([&] { return store_.diffModeEnabled(); }));
    ASSERT_TRUE(waitUntil([&] { return shown("levelDeltas"); })) << "counted in the background";
    QStringList texts;
    for (const QLabel* label : child<QWidget>("levelDeltas")->findChildren<QLabel*>())
        texts << label->text();
    // Levels are counted from f. Level 1 gains b and total and loses old, while c is in both;
    // level 2 gains d through c, and level 3 gains e through d.
    EXPECT_EQ(texts, (QStringList{"L1: +2/-1", "L2: +1/-0", "L3: +1/-0"}));
}

TEST_F(SidebarViewTest, DiagnosticsStartCollapsedWithOneCardEach) {
    scanProject();
    ASSERT_TRUE(shown("diagnostics"));
    auto* toggle = child<QToolButton>("diagnosticsToggle");
    // One diagnostic for each import in coreModule that does not resolve.
    EXPECT_EQ(toggle->text(), QStringLiteral("Diagnostics (2)"));
    EXPECT_FALSE(shown("diagnosticCards"));
    toggle->click();
    EXPECT_TRUE(shown("diagnosticCards"));
    const QAbstractItemModel* cards = child<QListView>("diagnosticCards")->model();
    ASSERT_EQ(cards->rowCount(), 2);
    EXPECT_EQ(cards->index(0, 0).data(DiagnosticListModel::TitleRole).toString(),
              QStringLiteral("Could not resolve `missing_module`"));
    EXPECT_EQ(cards->index(0, 0).data(DiagnosticListModel::ImporterRole).toString(), QStringLiteral("pkg/core.py"));

    // A new scan hides the group while it runs; it comes back collapsed.
    store_.scan(QString::fromStdString(project_.path().string()));
    // Read without a wait, so the group has to be hidden by the time scan() returns.
    EXPECT_FALSE(shown("diagnostics"));
    ASSERT_TRUE(waitUntil([&] { return store_.scanState().kind == ProjectStore::ScanState::Kind::ready; }));
    EXPECT_TRUE(shown("diagnostics"));
    // The cards were open before this scan, so finding them closed shows that the toggle was reset
    // and not merely left alone.
    EXPECT_FALSE(shown("diagnosticCards"));
}

TEST_F(SidebarViewTest, ControlCharactersInAFileNameShowAsMarksOnOneLine) {
    // The name holds a real line break and a tab. The file must exist before the scan that is to
    // find it.
    writeFile(project_ / "two\nlines\t.py", "import gone\n\ndef g():\n    return 1\n");
    scanProject();
    const QAbstractItemModel* model = list()->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    // The line break appears as U+21B5 and the tab as U+21E5, so the row stays on one line and the
    // name can still be recognised.
    EXPECT_TRUE(texts.contains(QStringLiteral("two\u21B5lines\u21E5.py:g:function")))
        << texts.join(u',').toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();

    child<QToolButton>("diagnosticsToggle")->click();
    const QAbstractItemModel* cards = child<QListView>("diagnosticCards")->model();
    QStringList importers;
    for (int row = 0; row < cards->rowCount(); ++row)
        importers << cards->index(row, 0).data(DiagnosticListModel::ImporterRole).toString();
    // The diagnostic cards show the path as well, so they need the same marks as the symbol rows.
    EXPECT_TRUE(importers.contains(QStringLiteral("two\u21B5lines\u21E5.py")))
        << importers.join(u',').toStdString();
}

// The detail prefers the suggestion, even when a reason is present, and falls back to the reason's
// word. The title quotes the import text as it was given.
TEST(DiagnosticCardText, SuggestionOrElseTheReasonWord) {
    ResolutionDiagnostic withSuggestion{"src/a.ts", "./b", ResolutionDiagnostic::Reason::ambiguousMatch, "Pick one"};
    ResolutionDiagnostic bare{"src/a.ts", "@/x", ResolutionDiagnostic::Reason::fileNotFound, std::nullopt};
    EXPECT_EQ(diagnosticCardText(withSuggestion).detail, QStringLiteral("Pick one"));
    EXPECT_EQ(diagnosticCardText(bare).detail, QStringLiteral("fileNotFound"));
    EXPECT_EQ(diagnosticCardText(bare).title, QStringLiteral("Could not resolve `@/x`"));
}

TEST(SymbolListRows, RowColourByImpactLevel) {
    // A colour unlike the red, orange and yellow expected below, so a result that falls back to it
    // can be told apart.
    const QColor primary(Qt::darkGray);
    const std::optional<std::string> selected = "s";
    // The selected id is red without any level. Levels 1 and 2 have their own colours, while level
    // 3, no level, or no selection leaves the primary colour.
    EXPECT_EQ(rowColor("s", selected, std::nullopt, primary), NamedColor::red);
    EXPECT_EQ(rowColor("a", selected, 1, primary), NamedColor::orange);
    EXPECT_EQ(rowColor("a", selected, 2, primary), NamedColor::yellow);
    EXPECT_EQ(rowColor("a", selected, 3, primary), primary);
    EXPECT_EQ(rowColor("a", selected, std::nullopt, primary), primary);
    EXPECT_EQ(rowColor("s", std::nullopt, std::nullopt, primary), primary);
}

TEST(DiffSummary, LevelDeltaText) {
    // The fields are level, added and removed, in that order. A count of zero is still written, as
    // -0.
    EXPECT_EQ(levelDeltaText({3, 12, 0}), QStringLiteral("L3: +12/-0"));
}

} // namespace
} // namespace lanternmoth
