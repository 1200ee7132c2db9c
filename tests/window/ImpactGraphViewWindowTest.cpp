// The graph in a real window: it needs OpenGL, so these run only on a display (xcb), for
// instance under xvfb-run with QT_QPA_PLATFORM=xcb, and are skipped on the offscreen platform.

#include "widgets/AppStyle.h"
#include "AppTestSupport.h"
#include "graph/GraphLegendPanel.h"
#include "graph/ImpactGraphView.h"
#include "widgets/KeyCatcher.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace lanternmoth {
namespace {

using testing::waitUntil;

// Events are sent straight to an ImpactGraphView, and its pixels, its node positions and the
// store's selection are read back. The fixture scans the sample project, builds the view on that
// store and waits until it is at rest, so a test begins with a selected symbol in the centre and
// no pan or zoom. A new selection leads to an arrangement made on a worker, and ArrangementGate
// can stop that worker so a test may act while the old picture is still shown. The last test
// brings its own store and view, because it needs a far larger project whose edges are drawn in
// several parts.
const std::string placeOrder = "shop/orders.py:place_order:function";

/// Holds the view's arrangements on their worker, each until the test lets it go. The worker
/// makes them one after another, so they are let go in the order they were asked for.
class ArrangementGate {
public:
    // The hold runs on the worker and shares the state by shared_ptr, not through the gate. The
    // worker can then still be leaving the hold after the gate has been destroyed.
    explicit ArrangementGate(ImpactGraphView& view) : view_(view), state_(std::make_shared<State>()) {
        view.setArrangementHold([state = state_] {
            std::unique_lock lock(state->mutex);
            ++state->arrived;
            // The first arrangement waits for one release, the second for two. Because releases
            // are counted, one given before its arrangement arrives is not lost. The condition is
            // checked under the lock, so a stray wake-up lets nothing through.
            state->changed.wait(lock, [&] { return state->open || state->released >= state->arrived; });
        });
    }
    // The hold is taken off first, so later arrangements pass freely, and then `open` frees one
    // that is still waiting. Without that the worker would stay blocked for good. The view must
    // outlive the gate, which keeps a reference to it.
    ~ArrangementGate() {
        view_.setArrangementHold({});
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }
    /// How many arrangements have reached the gate.
    int arrived() const {
        // The worker changes the count, so even reading it takes the lock; that is why the mutex
        // is mutable.
        std::lock_guard lock(state_->mutex);
        return state_->arrived;
    }
    void releaseOne() {
        std::lock_guard lock(state_->mutex);
        ++state_->released;
        state_->changed.notify_all();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        int arrived = 0;
        int released = 0;
        bool open = false;
    };
    ImpactGraphView& view_;
    std::shared_ptr<State> state_;
};

class ImpactGraphWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so tests may rely on view_ and
        // store_ being set.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        testing::clearSettings();
        store_ = std::make_unique<ProjectStore>(QString());
        store_->scan(QStringLiteral(LANTERNMOTH_SAMPLE_PROJECT));
        // Waits for the selection and not for the ready state, because the store becomes ready
        // before it selects a symbol.
        ASSERT_TRUE(waitUntil([&] { return store_->selectedSymbolId().has_value(); }));
        view_ = std::make_unique<ImpactGraphView>(*store_);
        view_->resize(1000, 700);
        view_->show();
        // Without an active window no widget has the keyboard focus, and key() depends on it.
        QApplication::setActiveWindow(view_.get());
        // windowHandle() is null until the window has been created, so it is tested first. The
        // rest makes sure that OpenGL is set up and that no animation is still moving the nodes.
        ASSERT_TRUE(waitUntil([&] { return view_->windowHandle() && view_->windowHandle()->isExposed() && view_->isValid() && !view_->animating(); }));
    }

    void select(const std::string& id) {
        store_->select(id);
        ASSERT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == id; }));
    }

    // `buttons` is what is held after the event, so a release passes none. The button that caused
    // the event is the left one, or none for a move, as Qt has it.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view_->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view_.get(), &event);
    }

    // Moves in two steps, as a pointer passes through points on its way. With equal ends it
    // amounts to a plain click.
    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // One notch of a wheel is 120 in Qt's angle units, so wheel(2) is a single event of 240. The
    // position is the centre of the 1000 by 700 view.
    void wheel(int notches, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        const QPointF at(500, 350);
        QWheelEvent event(at, view_->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_.get(), &event);
    }

    /// A key press delivered where the keyboard focus is, as a person's would be.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view_->keyCatcher();
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &event);
        // Lets work that the key has queued run before the test looks at the outcome.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // A level without an entry gives an empty list, so a test can ask for levels that hold
    // nothing.
    std::vector<std::string> level(std::int64_t level) const {
        const auto it = store_->impactLevels().find(level);
        return it == store_->impactLevels().end() ? std::vector<std::string>{}
                                                  : std::vector<std::string>(it->second.begin(), it->second.end());
    }

    /// Pixels of the last frame within `tolerance` of `color` in every channel.
    int pixelsNear(const QColor& color, int tolerance = 24) {
        // Draws the view in its present state and hands back the picture, so callers need not wait
        // for a frame. Its size is in device pixels.
        const QImage frame = view_->grabFramebuffer();
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                count += std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
                         std::abs(c.blue() - color.blue()) <= tolerance;
            }
        return count;
    }

    /// With LANTERNMOTH_GRAPH_HOLD=SECONDS the window stays up that long, for a screenshot.
    void holdForScreenshot() {
        if (const int seconds = qEnvironmentVariableIntValue("LANTERNMOTH_GRAPH_HOLD"); seconds > 0)
            testing::spinEventLoop(std::chrono::seconds(seconds));
    }

    /// Selects `id` and asks for its arrangement at once, without waiting for a frame.
    void selectAndArrange(const std::string& id) {
        select(id);
        // The result is not used: asking for a position is what makes the view request the
        // arrangement. A held worker is then left with this request pending.
        view_->screenPoint(id);
        ASSERT_TRUE(view_->arrangementPending());
    }

    QPointF centre() const { return QPointF(view_->width() / 2.0, view_->height() / 2.0); }

    // The view refers to the store, so the store is declared first and destroyed last.
    std::unique_ptr<ProjectStore> store_;
    std::unique_ptr<ImpactGraphView> view_;
};

TEST_F(ImpactGraphWindow, DrawsTheSelectedNodeRedInTheCentre) {
    const QImage frame = view_->grabFramebuffer();
    // Below the name written across the middle of the node.
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2 + 15);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 120);
    // The rest of the picture is mostly the window's background.
    EXPECT_GT(pixelsNear(view_->palette().color(QPalette::Window), 2), frame.width() * frame.height() / 2);
}

TEST_F(ImpactGraphWindow, DiffModeDrawsAddedCallsGreen) {
    // A baseline without one of the calls that main makes: that call shows as added.
    ProjectIR baseline = *store_->ir();
    Symbol& caller = baseline.symbols.at("shop/cli.py:main:function");
    // A copy, not a reference: the erase below removes the element it comes from, and the name is
    // still needed for the other end of the call.
    const std::string callee = *caller.refsOut.begin();
    caller.refsOut.erase(callee);
    // A call is recorded at both ends, so it is taken out of the callee's refsIn as well, to keep
    // the baseline consistent.
    baseline.symbols.at(callee).refsIn.erase(caller.id);
    testing::TempDir folder;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // loadBaseline() reads it.
    std::ofstream(folder / "baseline.json") << toJson(baseline).dump();
    store_->loadBaseline(QString::fromStdString((folder / "baseline.json").string()));
    ASSERT_TRUE(waitUntil([&] { return !store_->diffAddedEdges().empty(); }));

    // Counted with the diff loaded but its mode off. Fewer than 10 green pixels here means that
    // the green counted afterwards comes from the added call.
    const int before = pixelsNear(NamedColor::green);
    store_->setDiffModeEnabled(true);
    const int after = pixelsNear(NamedColor::green);
    EXPECT_LT(before, 10);
    EXPECT_GT(after, 40);
    holdForScreenshot();
}

TEST_F(ImpactGraphWindow, AShortDragOnANodeStillSelectsIt) {
    const auto at = view_->screenPoint(placeOrder);
    ASSERT_TRUE(at);
    // A hand seldom holds still during a click, so 8 points of movement on a node still count as
    // one: the node is selected and the picture does not move.
    drag(*at, *at + QPointF(8, 0));
    EXPECT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == placeOrder; }));
    EXPECT_EQ(view_->pan(), QPointF(0, 0));
}

TEST_F(ImpactGraphWindow, DragsPanFromWhereTheLastOneEnded) {
    // A spot near the lower left corner of the 1000 by 700 view that holds no node, so a drag from
    // it moves the picture.
    const QPointF empty(5, 690);
    drag(empty, empty + QPointF(40, 0));
    EXPECT_EQ(view_->pan(), QPointF(40, 0));
    drag(empty, empty + QPointF(20, 0));
    // The second drag adds to the first, 40 + 20 = 60. Measured from zero it would give 20.
    EXPECT_EQ(view_->pan(), QPointF(60, 0));
    // Return brings pan and zoom back.
    wheel(2);
    key(Qt::Key_Return);
    EXPECT_EQ(view_->pan(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(view_->zoom(), 1.0);
}

TEST_F(ImpactGraphWindow, CtrlWheelZoomsWithinItsLimits) {
    wheel(1);
    EXPECT_NEAR(view_->zoom(), 1.1, 1e-12);
    wheel(1);
    EXPECT_NEAR(view_->zoom(), 1.21, 1e-12);
    // Each notch multiplies the zoom by 1.1. Forty more would take 1.21 to about 55, so the upper
    // limit of 3 is what shows; the 80 notches back end at the lower limit of 0.3.
    wheel(40);
    EXPECT_DOUBLE_EQ(view_->zoom(), 3.0);
    wheel(-80);
    EXPECT_DOUBLE_EQ(view_->zoom(), 0.3);
    // Without Ctrl the wheel does not zoom.
    wheel(5, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view_->zoom(), 0.3);
}

TEST_F(ImpactGraphWindow, PinchesZoomFromWhereTheLastOneEnded) {
    const auto pinch = [&](std::initializer_list<double> steps) {
        const QPointF at(500, 350);
        const auto send = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, view_->mapToGlobal(at),
                                      value, QPointF());
            QApplication::sendEvent(view_.get(), &event);
        };
        // One gesture is a begin, its steps and an end. A step multiplies the magnification by 1
        // plus its value, so 1.0 doubles it and -0.9 leaves a tenth.
        send(Qt::BeginNativeGesture, 0);
        for (double step : steps)
            send(Qt::ZoomNativeGesture, step);
        send(Qt::EndNativeGesture, 0);
    };
    pinch({0.004});  // below the 0.01 that starts a magnification
    EXPECT_DOUBLE_EQ(view_->zoom(), 1.0);
    pinch({1.0, 1.5});  // 2 × 2.5 = 5 times
    EXPECT_DOUBLE_EQ(view_->zoom(), 3.0);
    pinch({-0.9});  // from 3 to a tenth
    // Shows that a pinch starts from the zoom on screen, 3 × 0.1 = 0.3. Going on from the 5 that
    // the last pinch had asked for would give 0.5.
    EXPECT_DOUBLE_EQ(view_->zoom(), 0.3);
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(view_->zoom(), 1.0);
    pinch({1.0});
    EXPECT_DOUBLE_EQ(view_->zoom(), 2.0);
    pinch({0.25});
    EXPECT_DOUBLE_EQ(view_->zoom(), 2.5);
}

TEST_F(ImpactGraphWindow, ArrowsWalkCallersCalleesAndSiblings) {
    select(placeOrder);
    const std::vector<std::string> callers = level(1);
    // With a single caller, the first and the last would be the same and Left could not be told
    // from Right.
    ASSERT_GE(callers.size(), 2u);
    const Symbol& symbol = store_->ir()->symbols.at(placeOrder);

    key(Qt::Key_Up);
    // The references are an ordered set, so the first one is the smallest id, and Up has a
    // definite target among several callers.
    EXPECT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == *symbol.refsIn.begin(); }));
    select(placeOrder);
    key(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == *symbol.refsOut.begin(); }));

    select(placeOrder);
    key(Qt::Key_Left);
    // Going left from the start wraps round to the last caller, at index size - 1.
    EXPECT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == callers.back(); }));
    EXPECT_EQ(view_->siblingIndex(), static_cast<std::int64_t>(callers.size()) - 1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !store_->selectedSymbolId(); }));
}

TEST_F(ImpactGraphWindow, TabCyclesLevelsAndSelectsTheFirstIdOfANonEmptyOne) {
    // Fixes the number of levels that Tab goes through at three, whatever the default depth is.
    store_->updateMaxDepth(3);
    select(placeOrder);
    // place_order's callers all sit at level 1, so levels 2 and 3 are empty.
    ASSERT_TRUE(level(2).empty());
    const std::vector<std::string> callers = level(1);
    key(Qt::Key_Tab);
    EXPECT_EQ(view_->siblingLevel(), 2);
    EXPECT_EQ(view_->siblingIndex(), 0);
    // Shift+Tab arrives as Key_Backtab and steps the same way as Tab: from level 2 on to 3. The
    // Tab after it wraps from 3 back to 1.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view_->siblingLevel(), 3);
    // Levels 2 and 3 hold nothing, so passing through them has left the selection where it was.
    // Level 1 does hold callers, and its first id is selected on arrival.
    EXPECT_EQ(store_->selectedSymbolId(), placeOrder);
    key(Qt::Key_Tab);
    EXPECT_EQ(view_->siblingLevel(), 1);
    EXPECT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == callers.front(); }));
}

TEST_F(ImpactGraphWindow, KeysGoToTheSearchFieldWhileItHasFocus) {
    select(placeOrder);
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(view_->searchShown());
    ASSERT_TRUE(view_->searchField()->hasFocus());
    // On the graph these keys would move the selection or collapse a node. Here they belong to the
    // text being edited.
    for (int code : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Space})
        key(code);
    // Handed to the view directly, because a Tab sent to the field could move the focus away
    // before the view saw it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    view_->handleKey(&tab);
    // There is no event to wait for when nothing should happen, so the loop runs for a moment to
    // let an unwanted change show itself.
    testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(store_->selectedSymbolId(), placeOrder);
    EXPECT_TRUE(store_->collapsedNodes().empty());
    EXPECT_EQ(view_->siblingLevel(), 1);

    // Submitting selects the first id containing the trimmed query, ignoring case.
    view_->searchField()->setText(QStringLiteral("  COMPUTE_SUB "));
    key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return store_->selectedSymbolId() == "shop/pricing.py:compute_subtotal:function"; }));
    EXPECT_TRUE(view_->searchShown());

    // The first Escape closes the search and empties its text. The selection survives, although
    // Escape on the graph itself would clear it.
    key(Qt::Key_Escape);
    EXPECT_FALSE(view_->searchShown());
    EXPECT_TRUE(view_->graphSearchText().isEmpty());
    EXPECT_TRUE(store_->selectedSymbolId().has_value());
}

TEST_F(ImpactGraphWindow, SpaceCollapsesAndCtrlKeysAreLeftAlone) {
    select(placeOrder);
    key(Qt::Key_Space);
    EXPECT_TRUE(store_->collapsedNodes().contains(placeOrder));
    // If the view took this as a plain Space, it would open the node again, and the Ctrl+Escape
    // after it would clear the selection. Both must still stand.
    key(Qt::Key_Space, Qt::ControlModifier);
    key(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(store_->collapsedNodes().contains(placeOrder));
    EXPECT_EQ(store_->selectedSymbolId(), placeOrder);
}

TEST_F(ImpactGraphWindow, HoverFollowsThePointerAndAClickOnNothingChangesNothing) {
    const auto at = view_->screenPoint(placeOrder);
    ASSERT_TRUE(at);
    // Sent with no button held, so that it is a hover and not part of a drag.
    mouse(QEvent::MouseMove, *at, Qt::NoButton);
    EXPECT_EQ(view_->hoveredId(), placeOrder);
    mouse(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton);
    EXPECT_FALSE(view_->hoveredId());
    const auto selected = store_->selectedSymbolId();
    // A press and release on one empty spot: a click that hits no node must keep the selection.
    drag(QPointF(3, 3), QPointF(3, 3));
    testing::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(store_->selectedSymbolId(), selected);
}

TEST_F(ImpactGraphWindow, LargeNodesTakeTheHoverOnTheirLabelToo) {
    PreferencesManager::setValue(SettingsKey::graphNodeSize, QStringLiteral("large"));
    // The new size sets the nodes moving, and a position read before they rest would not match the
    // picture.
    ASSERT_TRUE(waitUntil([&] { return !view_->animating(); }));
    const auto at = view_->screenPoint(placeOrder);
    ASSERT_TRUE(at);
    // The column of shape (48.6) and label is centred on the point: the label starts 4 below
    // the shape, which now lies above the point by half the label's height and spacing.
    mouse(QEvent::MouseMove, *at + QPointF(60, 25), Qt::NoButton);
    EXPECT_EQ(view_->hoveredId(), placeOrder);
    mouse(QEvent::MouseMove, *at + QPointF(0, 45), Qt::NoButton);
    EXPECT_NE(view_->hoveredId(), placeOrder);
    PreferencesManager::setValue(SettingsKey::graphNodeSize, QStringLiteral("medium"));
}

TEST_F(ImpactGraphWindow, NodesArePlacedAsSoonAsANewScanIsReady) {
    bool askedWhenReady = false;
    QObject::connect(store_.get(), &ProjectStore::scanStateChanged, view_.get(), [&] {
        // Noted inside the signal, because the moment passes: the store is ready, nothing is
        // selected yet, and the view must already have asked for its arrangement.
        if (store_->scanState().kind == ProjectStore::ScanState::Kind::ready)
            askedWhenReady = !store_->selectedSymbolId() && view_->arrangementPending();
    });
    store_->scan(QStringLiteral(LANTERNMOTH_SAMPLE_PROJECT));
    ASSERT_TRUE(waitUntil([&] { return store_->selectedSymbolId().has_value() && !view_->animating(); }));
    EXPECT_TRUE(askedWhenReady);
    EXPECT_TRUE(view_->screenPoint(placeOrder).has_value());
}

TEST_F(ImpactGraphWindow, APanAndAZoomWhileArrangingEndWhereTheySayOnTheNewPicture) {
    const std::string first = *store_->selectedSymbolId();
    // Made before the selection, so that the arrangement it leads to is caught.
    ArrangementGate gate(*view_);
    selectAndArrange(placeOrder);
    ASSERT_TRUE(waitUntil([&] { return gate.arrived() == 1; }));

    // The old picture is still shown, and it follows the pan and the zoom.
    drag(QPointF(5, 690), QPointF(45, 690));
    wheel(1);
    ASSERT_EQ(view_->pan(), QPointF(40, 0));
    ASSERT_NEAR(view_->zoom(), 1.1, 1e-12);
    // The pan is scaled by the zoom, so 40 × 1.1 puts the old node 44 points to the right of the
    // centre. The wheel turned at the centre and added no shift of its own.
    EXPECT_EQ(view_->screenPoint(first), centre() + QPointF(44, 0));

    gate.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return !view_->animating(); }));
    const auto selected = view_->screenPoint(placeOrder);
    ASSERT_TRUE(selected);
    // The new node takes the place that the old one had, 44 to the right. A pan and zoom made
    // during the wait are carried over to the new picture.
    EXPECT_NEAR(selected->x(), centre().x() + 44, 1e-9);
    EXPECT_NEAR(selected->y(), centre().y(), 1e-9);
    const QImage frame = view_->grabFramebuffer();
    const QColor moved = frame.pixelColor(frame.width() / 2 + 44, frame.height() / 2 + 15);
    EXPECT_GT(moved.red(), 200);
    EXPECT_LT(moved.green(), 120);
}

TEST_F(ImpactGraphWindow, AnArrangementSupersededByANewerOneIsNeverShown) {
    const std::string first = *store_->selectedSymbolId();
    const std::string superseded = "shop/pricing.py:compute_subtotal:function";
    // One entry for each arrangement that the view takes over, saying whether the superseded
    // symbol stood in the centre at that moment.
    std::vector<bool> shownSuperseded;
    QObject::connect(view_.get(), &ImpactGraphView::arranged, view_.get(),
                     [&] { shownSuperseded.push_back(view_->screenPoint(superseded) == centre()); });
    ArrangementGate gate(*view_);
    selectAndArrange(superseded);
    ASSERT_TRUE(waitUntil([&] { return gate.arrived() == 1; }));
    selectAndArrange(placeOrder);

    // The first arrangement is handed back after the second was asked for, and is dropped: it
    // was posted before the worker went on to the second.
    gate.releaseOne();
    // The second arrival proves that the worker is done with the first arrangement and has posted
    // it. Delivering the posted events then gives the view its chance to show it, which it must
    // not take.
    ASSERT_TRUE(waitUntil([&] { return gate.arrived() == 2; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shownSuperseded.empty());
    EXPECT_EQ(view_->screenPoint(first), centre());

    gate.releaseOne();
    ASSERT_TRUE(waitUntil([&] { return !view_->animating(); }));
    // Exactly one arrangement was shown, and it was not the superseded one.
    EXPECT_EQ(shownSuperseded, std::vector<bool>{false});
    EXPECT_EQ(view_->screenPoint(placeOrder), centre());
}

TEST_F(ImpactGraphWindow, LegendShowsOnlyWhileReady) {
    EXPECT_TRUE(view_->legendPanel()->isVisible());
    store_->reset();
    // Checked straight after reset(), so the legend must go with the state change itself and not
    // with a later frame.
    EXPECT_FALSE(view_->legendPanel()->isVisible());
}

/// Modules of ten functions, each function calling the next two of the project.
void writeCallingProject(const std::filesystem::path& root, int functions) {
    // The last module may be partly filled, which the min() in the loops takes care of. Callee
    // numbers wrap round: with 3000 functions, f2999 calls f0 and f1, so every function has two
    // callees and two callers.
    for (int module = 0; module * 10 < functions; ++module) {
        std::ofstream file(root / ("m" + std::to_string(module) + ".py"));
        // Imports come before the functions and are written for callees outside the module. In m0
        // those are f10, for f8 and again for f9, and f11; naming f10 twice does no harm in
        // Python.
        for (int f = module * 10; f < std::min(functions, module * 10 + 10); ++f)
            for (const int callee : {(f + 1) % functions, (f + 2) % functions})
                if (callee / 10 != module)
                    file << "from m" << callee / 10 << " import f" << callee << "\n";
        for (int f = module * 10; f < std::min(functions, module * 10 + 10); ++f)
            file << "\n\ndef f" << f << "():\n    f" << (f + 1) % functions << "()\n    f" << (f + 2) % functions
                 << "()\n";
    }
}

TEST(ImpactGraphFill, APictureFilledAtRestWithAPanBetweenItsPartsIsTheOneDrawnAfresh) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    testing::clearSettings();
    testing::TempDir project;
    // 3000 functions with two calls each give 6000 edges, enough for the drawing to be split into
    // parts.
    writeCallingProject(project.path(), 3000);
    ProjectStore store{QString()};
    store.scan(QString::fromStdString(project.path().string()));
    ASSERT_TRUE(waitUntil([&] { return store.selectedSymbolId().has_value(); }, std::chrono::seconds(60)));
    ImpactGraphView view(store);
    view.resize(1000, 700);
    view.show();
    // Nothing asks for frames here: the view completes the picture on its own.
    ASSERT_TRUE(waitUntil([&] { return view.isValid() && !view.animating() && !view.filling(); }));

    // A changed opacity makes the edges be drawn again, and grabbing the picture draws the first
    // part of them.
    const auto refill = [&](const QString& edgeOpacity) {
        PreferencesManager::setValue(SettingsKey::edgeOpacity, edgeOpacity);
        view.grabFramebuffer();
    };
    // Parts are now sized by what the first pass took, so the edges are drawn again in several.
    refill(QStringLiteral("0.7"));
    // The picture must still be incomplete here, or the pan below would not fall between two
    // parts.
    ASSERT_TRUE(view.filling());
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    // Drags the picture by 40 to the right and 30 down while parts of the edges are still to come.
    send(QEvent::MouseButtonPress, QPointF(30, 30), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(50, 45), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(70, 60), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(70, 60), Qt::NoButton);
    ASSERT_NE(view.pan(), QPointF());
    ASSERT_TRUE(waitUntil([&] { return !view.animating() && !view.filling(); }));
    const QImage panned = view.grabFramebuffer();

    // Changes the opacity and puts it back, which has the edges drawn from the start with the pan
    // already in place. Setting 0.7 again by itself would be no change.
    refill(QStringLiteral("0.55"));
    refill(QStringLiteral("0.7"));
    ASSERT_TRUE(waitUntil([&] { return !view.filling(); }));
    const QImage afresh = view.grabFramebuffer();
    ASSERT_EQ(panned.size(), afresh.size());
    int differing = 0;
    for (int y = 0; y < afresh.height(); ++y)
        for (int x = 0; x < afresh.width(); ++x) {
            const QColor a = panned.pixelColor(x, y);
            const QColor b = afresh.pixelColor(x, y);
            // A pixel counts as different when any channel is off by more than 2, which leaves
            // room for rounding. Edges drawn at the wrong offset, twice or not at all would go
            // beyond that.
            differing += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                   std::abs(a.blue() - b.blue())}) > 2;
        }
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace lanternmoth
