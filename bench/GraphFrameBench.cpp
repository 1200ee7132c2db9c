/*
 * Scans a given or generated project, selects a symbol, opens the impact graph in a window and
 * prints frame times for a series of interactions. The store holds the scanned model and the
 * selection, the view is built on that store, and a FrameClock times the frames; the mouse is
 * imitated with events sent straight to the view. The groups of samples share one store and one
 * view, so their order affects the state each one starts from.
 */
#include "GraphFrameBench.h"

#include "FloorFrameView.h"
#include "FrameClock.h"

#include "graph/ImpactGraphView.h"
#include "store/ProjectStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <vector>

namespace lanternmoth {
namespace {

/// Frames of the floor view, in a window of the graph's size, timed as the graph's are.
void measureFloor(QSize size, std::ostream& out) {
    FloorFrameView floor;
    floor.resize(size);
    floor.show();
    spinUntil([&] { return floor.windowHandle() && floor.windowHandle()->isExposed() && floor.isValid(); },
              std::chrono::seconds(10));
    FrameClock clock(floor);
    // Drawn but not kept, so that first-frame work stays out of the samples.
    clock.frame();
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i)
        frames.push_back(clock.frame());
    reportFrames(out, "floor", frames);
}

void mouse(ImpactGraphView& view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // Qt move events name no changed button; buttons is what is held after the event, so a release
    // passes none.
    QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

/// Symbols to hover and select: the selection's callers first, then any others.
std::vector<std::string> targetsOf(const ProjectStore& store) {
    std::vector<std::string> targets;
    // The impact levels go in whole, however many ids they hold; the loop below only tops the list
    // up to eight, skipping the selected symbol and ids already there.
    for (const auto& entry : store.impactLevels())
        targets.insert(targets.end(), entry.second.begin(), entry.second.end());
    for (const std::string& id : store.allSymbolIdsSorted()) {
        if (targets.size() >= 8)
            break;
        if (id != store.selectedSymbolId() && std::find(targets.begin(), targets.end(), id) == targets.end())
            targets.push_back(id);
    }
    return targets;
}

void measure(ProjectStore& store, ImpactGraphView& view, std::ostream& out) {
    FrameClock clock(view);
    const auto animating = [&] { return view.animating(); };
    clock.frame();

    std::vector<double> still;
    for (int i = 0; i < 30; ++i)
        still.push_back(clock.frame());
    reportFrames(out, "still", still);

    const std::vector<std::string> targets = targetsOf(store);
    // Hover needs two targets to alternate between; with fewer, no kind after still is printed.
    if (targets.size() < 2)
        return;
    std::vector<double> hover;
    for (int i = 0; i < 12; ++i) {
        if (const auto at = view.screenPoint(targets[static_cast<std::size_t>(i % 2)]))
            mouse(view, QEvent::MouseMove, *at, Qt::NoButton);
        hover.push_back(clock.frame());
        clock.whileAnimating(animating, hover, 12);
    }
    reportFrames(out, "hover", hover);

    // Finding the node under the pointer, without drawing.
    std::vector<double> hits;
    for (int i = 0; i < 2000; ++i) {
        // Spreads the points over the view with a margin of 20: at 1440 by 900, i = 40 gives (100,
        // 420). The view has to be wider and taller than 40 for the remainders to exist.
        const QPointF at(20 + (i * 37) % (view.width() - 40), 20 + (i * 53) % (view.height() - 40));
        QElapsedTimer timer;
        timer.start();
        // sendEvent returns once the event is handled, so the sample holds no wait for the event
        // loop.
        mouse(view, QEvent::MouseMove, at, Qt::NoButton);
        hits.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    // Moves the pointer out of the sampled area and gives animation time to end, so that it does
    // not run on into the pan.
    mouse(view, QEvent::MouseMove, QPointF(2, 2), Qt::NoButton);
    spinUntil([&] { return !view.animating(); }, std::chrono::seconds(5));
    reportFrames(out, "hit-test", hits);

    // A drag across the view, then the nodes catching up.
    std::vector<double> pan;
    QPointF at(20, view.height() - 20);
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < 60; ++i) {
        at += QPointF(4, -2);
        mouse(view, QEvent::MouseMove, at, Qt::LeftButton);
        pan.push_back(clock.frame());
    }
    mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    clock.whileAnimating(animating, pan);
    reportFrames(out, "pan", pan);

    // New selections: the rings rearrange, the edges are rebuilt and every node glides.
    std::vector<double> select;
    const auto selectAndWait = [&](const std::string& id) {
        store.select(id);
        // Waits for the store to report the new selection, since a frame drawn earlier could still
        // show the old one.
        spinUntil([&] { return store.selectedSymbolId() == id; }, std::chrono::seconds(5));
    };
    for (int i = 0; i < 4; ++i) {
        selectAndWait(targets[static_cast<std::size_t>(i) % targets.size()]);
        select.push_back(clock.frame());
        clock.whileAnimating(animating, select);
    }
    reportFrames(out, "select", select);

    // The pulse alone: selections whose glides are cut short.
    std::vector<double> pulse;
    for (int i = 0; i < 4; ++i) {
        selectAndWait(targets[static_cast<std::size_t>(i + 1) % targets.size()]);
        // The glides are finished after the wait for the arrangement, and one frame is drawn
        // untimed; what still animates after that goes into the samples.
        spinUntil([&] { return !view.arrangementPending(); }, std::chrono::seconds(10));
        view.finishGlides();
        clock.frame();
        clock.whileAnimating(animating, pulse);
    }
    reportFrames(out, "pulse", pulse);
}

} // namespace

void writeSyntheticGraphProject(const std::filesystem::path& root, int symbols, int edges) {
    // Rounds edges per symbol to the nearest whole number, at least 1: 250 edges over 100 symbols
    // give (250 + 50) / 100 = 3 calls. The inner max keeps zero symbols from dividing by zero.
    const int calls = std::max(1, (edges + symbols / 2) / std::max(1, symbols));
    // Rounds up, so 25 symbols make three modules, the last with five functions.
    const int files = (symbols + 9) / 10;
    std::filesystem::create_directories(root);
    for (int file = 0; file < files; ++file) {
        std::string imports;
        std::string bodies;
        for (int j = 0; j < 10 && file * 10 + j < symbols; ++j) {
            const int self = file * 10 + j;
            bodies += "def f" + std::to_string(self) + "():\n";
            for (int k = 1; k <= calls; ++k) {
                // Widened to long long, as self * 31 can pass the range of int. For self 12, k 1
                // and 100 symbols, (372 + 977) % 100 = 49: f49 lives in m4, not m1, so it is
                // imported.
                const int callee = static_cast<int>((static_cast<long long>(self) * 31 + k * 977) % symbols);
                if (callee == self)
                    continue;
                if (callee / 10 != file)
                    imports += "from m" + std::to_string(callee / 10) + " import f" + std::to_string(callee) + "\n";
                bodies += "    f" + std::to_string(callee) + "()\n";
            }
            // Keeps the body valid when its calls were all skipped, as with a single symbol that
            // could only call itself.
            bodies += "    return 1\n\n\n";
        }
        std::ofstream(root / ("m" + std::to_string(file) + ".py")) << imports << "\n\n" << bodies;
    }
}

int runGraphFrameBench(const GraphFrameBenchOptions& options, std::ostream& out) {
    // Declared before the store, so the generated folder is removed after the store is gone.
    QTemporaryDir scratch;
    QString root = options.root;
    if (root.isEmpty()) {
        root = scratch.path();
        writeSyntheticGraphProject(root.toStdString(), options.symbols, options.edges);
    }
    ProjectStore store{QString()};
    store.scan(root);
    spinUntil([&] { return store.scanState().kind != ProjectStore::ScanState::Kind::indexing; }, std::chrono::hours(1));
    if (!store.ir() || store.ir()->symbols.empty()) {
        out << "no symbols: " << store.scanState().message.toStdString() << '\n';
        return 1;
    }
    const std::string selected = options.select.value_or(store.allSymbolIdsSorted().front());
    if (!store.ir()->symbols.contains(selected)) {
        out << "no symbol " << selected << '\n';
        return 1;
    }
    store.select(selected);
    spinUntil([&] { return store.selectedSymbolId() == selected; }, std::chrono::seconds(5));
    std::size_t edges = 0;
    for (const auto& entry : store.ir()->symbols)
        edges += entry.second.refsOut.size();
    out << "symbols: " << store.ir()->symbols.size() << "\ncall edges: " << edges << '\n';
    // Measured before the graph's window exists, so the two do not share the display.
    measureFloor(options.size, out);

    ImpactGraphView view(store);
    view.resize(options.size);
    QElapsedTimer fill;
    fill.start();
    view.show();
    view.activateWindow();
    spinUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed() && view.isValid(); },
              std::chrono::seconds(10));
    // The still frames are those of the complete picture; until then the view fills it in
    // between the frames it shows.
    spinUntil([&] { return !view.animating() && !view.filling(); }, std::chrono::minutes(5));
    char line[80];
    std::snprintf(line, sizeof line, "first fill ms: %.1f\n", static_cast<double>(fill.nsecsElapsed()) / 1e6);
    out << line << std::flush;
    measure(store, view, out);
    return 0;
}

} // namespace lanternmoth
