// Frame times of the graph in a real window, for the closing figures; never asserted.
//   LANTERNMOTH_FRAME_BENCH=5000,20000   a generated project of 5,000 symbols and 20,000 calls
//   LANTERNMOTH_FRAME_BENCH=/some/root   a project folder
// Run on a display (xvfb-run, QT_QPA_PLATFORM=xcb) with --gtest_filter='ImpactGraphFrames*'.
// Prints "KIND median ms: X p95 ms: Y" for still, hover, pulse, pan and select.

#include "AppTestSupport.h"
#include "ImpactGraphView.h"
#include "ProjectStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace lanternmoth {
namespace {

using testing::spinEventLoop;
using testing::waitUntil;

/// Python modules of ten functions each; every function calls `calls` others spread over the
/// whole project, through imports when they live in another module.
void writeSyntheticProject(const testing::fs::path& root, int symbols, int calls) {
    const int files = (symbols + 9) / 10;
    for (int file = 0; file < files; ++file) {
        std::string imports;
        std::string bodies;
        for (int j = 0; j < 10 && file * 10 + j < symbols; ++j) {
            const int self = file * 10 + j;
            bodies += "def f" + std::to_string(self) + "():\n";
            for (int k = 1; k <= calls; ++k) {
                const int callee = static_cast<int>((static_cast<long long>(self) * 31 + k * 977) % symbols);
                if (callee == self)
                    continue;
                if (callee / 10 != file)
                    imports += "from m" + std::to_string(callee / 10) + " import f" + std::to_string(callee) + "\n";
                bodies += "    f" + std::to_string(callee) + "()\n";
            }
            bodies += "    return 1\n\n\n";
        }
        std::ofstream(root / ("m" + std::to_string(file) + ".py")) << imports << "\n\n" << bodies;
    }
}

class FrameClock {
public:
    explicit FrameClock(ImpactGraphView& view) : view_(view) {
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, [this] { swapped_ = true; });
    }

    /// From asking for a frame until it is drawn, composed, swapped and finished.
    double frame() {
        QElapsedTimer timer;
        timer.start();
        swapped_ = false;
        view_.update();
        while (!swapped_)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        view_.makeCurrent();
        QOpenGLContext::currentContext()->functions()->glFinish();
        view_.doneCurrent();
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

private:
    ImpactGraphView& view_;
    bool swapped_ = false;
};

void report(const char* kind, std::vector<double> samples) {
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[static_cast<std::size_t>(q * (samples.size() - 1) + 0.5)]; };
    std::printf("%s median ms: %.3f p95 ms: %.3f (%zu samples)\n", kind, at(0.5), at(0.95), samples.size());
}

void mouse(ImpactGraphView& view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

/// Frames while the view animates, one each tick.
void framesWhileAnimating(ImpactGraphView& view, FrameClock& clock, std::vector<double>& into, int limit = 200) {
    for (int i = 0; i < limit && view.animating(); ++i) {
        spinEventLoop(std::chrono::milliseconds(16));
        into.push_back(clock.frame());
    }
}

TEST(ImpactGraphFrames, Report) {
    const QByteArray setting = qgetenv("LANTERNMOTH_FRAME_BENCH");
    if (setting.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "set LANTERNMOTH_FRAME_BENCH and run on a display";
    testing::TempDir project;
    QString root = QString::fromLocal8Bit(setting);
    if (!root.startsWith(QLatin1Char('/'))) {
        const QList<QByteArray> counts = setting.split(',');
        const int symbols = counts.value(0).toInt();
        const int edges = counts.value(1).toInt();
        writeSyntheticProject(project.path(), symbols, std::max(1, (edges + symbols / 2) / std::max(1, symbols)));
        root = QString::fromStdString(project.path().string());
    }
    ProjectStore store{QString()};
    store.scan(root);
    ASSERT_TRUE(waitUntil([&] { return store.selectedSymbolId().has_value(); }, std::chrono::minutes(10)));
    std::size_t edges = 0;
    for (const auto& entry : store.ir()->symbols)
        edges += entry.second.refsOut.size();
    std::printf("symbols: %zu call edges: %zu\n", store.ir()->symbols.size(), edges);

    ImpactGraphView view(store);
    view.resize(1440, 900);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(waitUntil([&] { return view.windowHandle()->isExposed() && view.isValid(); }));
    waitUntil([&] { return !view.animating(); });
    FrameClock clock(view);
    clock.frame();

    std::vector<double> still;
    for (int i = 0; i < 30; ++i)
        still.push_back(clock.frame());
    report("still", still);

    // Hover back and forth between two callers of the selection.
    const auto& levels = store.impactLevels();
    std::vector<std::string> targets;
    for (const auto& [level, ids] : levels)
        targets.insert(targets.end(), ids.begin(), ids.end());
    ASSERT_GE(targets.size(), 2u);
    std::vector<double> hover;
    for (int i = 0; i < 12; ++i) {
        mouse(view, QEvent::MouseMove, *view.screenPoint(targets[static_cast<std::size_t>(i % 2)]), Qt::NoButton);
        hover.push_back(clock.frame());
        framesWhileAnimating(view, clock, hover, 12);
    }
    mouse(view, QEvent::MouseMove, QPointF(2, 2), Qt::NoButton);
    waitUntil([&] { return !view.animating(); });
    report("hover", hover);

    // Finding the node under the pointer, without drawing.
    std::vector<double> hits;
    for (int i = 0; i < 2000; ++i) {
        const QPointF at(20 + (i * 37) % 1400, 20 + (i * 53) % 860);
        QElapsedTimer timer;
        timer.start();
        mouse(view, QEvent::MouseMove, at, Qt::NoButton);
        hits.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    mouse(view, QEvent::MouseMove, QPointF(2, 2), Qt::NoButton);
    waitUntil([&] { return !view.animating(); });
    report("hit-test", hits);

    // A drag across the view, then the nodes catching up.
    std::vector<double> pan;
    QPointF at(20, 880);
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < 60; ++i) {
        at += QPointF(4, -2);
        mouse(view, QEvent::MouseMove, at, Qt::LeftButton);
        pan.push_back(clock.frame());
    }
    mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    framesWhileAnimating(view, clock, pan);
    report("pan", pan);

    // New selections: the rings rearrange, edges are rebuilt and every node glides.
    std::vector<double> select;
    std::vector<double> pulse;
    for (int i = 0; i < 4; ++i) {
        const std::string& next = targets[static_cast<std::size_t>(i) % targets.size()];
        store.select(next);
        waitUntil([&] { return store.selectedSymbolId() == next; });
        select.push_back(clock.frame());
        framesWhileAnimating(view, clock, select);
    }
    report("select", select);

    // The pulse alone: a selection whose glide is cut short.
    for (int i = 0; i < 4; ++i) {
        const std::string& next = targets[static_cast<std::size_t>(i + 1) % targets.size()];
        store.select(next);
        waitUntil([&] { return store.selectedSymbolId() == next; });
        view.finishGlides();
        clock.frame();
        framesWhileAnimating(view, clock, pulse);
    }
    report("pulse", pulse);
}

} // namespace
} // namespace lanternmoth
