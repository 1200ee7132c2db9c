#include "GuiScanCommand.h"

#include "window/ContentView.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "graph/ImpactGraphView.h"
#include "ResourceUsage.h"
#include "ScratchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <iomanip>
#include <ostream>

namespace lanternmoth::bench {
namespace {

/// Says yes to the large-project question and cancels every other choice.
class ProceedingDialogs : public StoreDialogs {
public:
    void chooseProjectFolder(std::function<void(const QString&)> done) override { done({}); }
    void chooseBaselineFile(std::function<void(const QString&)> done) override { done({}); }
    void chooseExportDestination(GraphExportFormat, std::function<void(const QString&)> done) override { done({}); }
    void askLargeProject(std::int64_t, std::function<void(LargeProjectAnswer)> done) override {
        done(LargeProjectAnswer::proceed);
    }
    void withdrawLargeProjectQuestion() override {}
};

struct LoopFigures {
    double seconds = 0;
    double longestGapMs = 0;
    /// The longest of the gaps that end once the result is in: publishing and the first frames.
    double publishGapMs = 0;
    int progressUpdates = 0;
};

LoopFigures timeScan(ProjectStore& store, const QString& root) {
    LoopFigures figures;
    QElapsedTimer clock, sinceTurn;
    const auto progress = QObject::connect(&store, &ProjectStore::scanProgressChanged,
                                           [&] { ++figures.progressUpdates; });
    // A precise 1 ms timer fires on every turn of the loop that is free to run it; the gap
    // between two firings is how long the window could not react.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // The gap the result arrives in ends after the scan's state has changed: it counts as
    // publishing.
    bool published = false;
    const auto finished = QObject::connect(&store, &ProjectStore::scanStateChanged, [&] {
        published = store.scanState().kind != ProjectStore::ScanState::Kind::indexing;
    });
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gapMs = sinceTurn.nsecsElapsed() / 1e6;
        figures.longestGapMs = std::max(figures.longestGapMs, gapMs);
        if (published)
            figures.publishGapMs = std::max(figures.publishGapMs, gapMs);
        sinceTurn.restart();
    });
    clock.start();
    sinceTurn.start();
    ticker.start();
    store.scan(root);
    while (store.scanState().kind == ProjectStore::ScanState::Kind::indexing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    figures.seconds = clock.nsecsElapsed() / 1e9;
    // The turns right after the result: publishing the model and repainting.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // A gap that outlasts the settling is still open here: it counts too.
    figures.longestGapMs = std::max(figures.longestGapMs, sinceTurn.nsecsElapsed() / 1e6);
    figures.publishGapMs = std::max(figures.publishGapMs, sinceTurn.nsecsElapsed() / 1e6);
    ticker.stop();
    QObject::disconnect(progress);
    QObject::disconnect(finished);
    return figures;
}

/// Starts a cold scan, presses Cancel once it has parsed for half a second, and returns the
/// seconds from Cancel until the window is idle again.
double timeCancel(ProjectStore& store, const QString& root) {
    store.scan(root);
    QElapsedTimer parsing;
    while (store.scanState().kind == ProjectStore::ScanState::Kind::indexing) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const bool isParsing = store.scanProgress() && store.scanProgress()->phase == ScanPhase::parsing;
        if (isParsing && !parsing.isValid())
            parsing.start();
        if (parsing.isValid() && parsing.elapsed() >= 500)
            break;
    }
    QElapsedTimer cancel;
    cancel.start();
    store.cancelScan();
    while (store.scanState().kind == ProjectStore::ScanState::Kind::indexing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return cancel.nsecsElapsed() / 1e9;
}

void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// Times the longest gap between two turns of the GUI event loop while it is alive.
class GapMeter {
public:
    GapMeter() {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, sinceTurn_.nsecsElapsed() / 1e6);
            sinceTurn_.restart();
        });
        sinceTurn_.start();
        ticker_.start();
    }
    /// The gap still open counts as well.
    double longestMs() const { return std::max(longestMs_, sinceTurn_.nsecsElapsed() / 1e6); }

private:
    QTimer ticker_;
    QElapsedTimer sinceTurn_;
    double longestMs_ = 0;
};

/// What a person does with a loaded project: select symbols, filter the list, pan the graph.
void browse(ProjectStore& store, ContentView& window, const char* name, std::ostream& out) {
    const auto& ids = store.allSymbolIdsSorted();
    {
        GapMeter selecting;
        for (std::size_t i = 0; i < 10 && !ids.empty(); ++i) {
            store.select(ids[(i * 7919) % ids.size()]);
            settle(100);
        }
        out << std::fixed << std::setprecision(1) << name << " select longest event-loop gap ms: "
            << selecting.longestMs()
            << '\n';
    }
    if (auto* search = window.findChild<QLineEdit*>(QStringLiteral("searchField"))) {
        GapMeter typing;
        for (const QString& text : {QStringLiteral("f"), QStringLiteral("fn"), QStringLiteral("fn_1"), QString()}) {
            search->setText(text);
            settle(200);
        }
        out << name << " filter longest event-loop gap ms: " << typing.longestMs() << '\n';
    }
    if (auto* graph = window.findChild<ImpactGraphView*>()) {
        GapMeter panning;
        const QPointF from(graph->width() / 2.0, graph->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, from, graph->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(graph, &press);
        for (int step = 1; step <= 30; ++step) {
            const QPointF at = from + QPointF(step * 8.0, step * 4.0);
            QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(graph, &move);
            settle(16);
        }
        const QPointF to = from + QPointF(240, 120);
        QMouseEvent release(QEvent::MouseButtonRelease, to, graph->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(graph, &release);
        settle(200);
        out << name << " pan longest event-loop gap ms: " << panning.longestMs() << '\n';
    }
}

void print(std::ostream& out, const char* name, const LoopFigures& f) {
    out << std::fixed << std::setprecision(3) << name << " seconds: " << f.seconds << '\n'
        << std::setprecision(1) << name << " longest event-loop gap ms: " << f.longestGapMs << '\n'
        << name << " publish longest event-loop gap ms: " << f.publishGapMs << '\n'
        << name << " progress updates: " << f.progressUpdates << '\n';
}

} // namespace

int runGuiScanCommand(const BenchOptions& options, std::ostream& out) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ScratchApplication application; // cold first: an empty cache of our own
    // No first-launch sample scan: it would supersede the scan being measured.
    PreferencesManager::setValue(SettingsKey::hasCompletedOnboarding, true);
    ProjectStore store(QCoreApplication::applicationDirPath());
    ContentView window(store);
    ProceedingDialogs dialogs;
    store.setDialogs(&dialogs);
    {
        // Opening the window makes its first frames and the graph's programs; the scan's
        // figures below start once it is open.
        GapMeter opening;
        window.show();
        settle(300);
        out << std::fixed << std::setprecision(1) << "open longest event-loop gap ms: " << opening.longestMs() << '\n';
    }

    const QString root = QString::fromStdString(std::filesystem::absolute(options.folder).string());
    print(out, "cold", timeScan(store, root));
    // Opening a project once and browsing it; the rescan below holds more at its peak.
    browse(store, window, "cold", out);
    out << std::setprecision(1) << "peak RSS MiB after the cold scan and browsing: " << peakResidentMiB() << '\n';
    print(out, "warm", timeScan(store, root));
    if (store.scanState().kind != ProjectStore::ScanState::Kind::ready) {
        out << "scan failed: " << store.scanState().message.toStdString() << '\n';
        return 1;
    }
    out << "symbols: " << store.ir()->symbols.size() << '\n';
    browse(store, window, "warm", out);
    out << std::setprecision(1) << "peak RSS MiB after the warm scan and browsing: " << peakResidentMiB() << '\n';
    std::filesystem::remove_all(application.folder() / "Lanternmoth"); // cold again
    out << std::setprecision(3) << "cancel seconds: " << timeCancel(store, root) << '\n';
    return 0;
}

} // namespace lanternmoth::bench
