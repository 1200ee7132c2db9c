// Frame times of the graph in a real window, for the closing figures; never asserted.
//   LANTERNMOTH_FRAME_BENCH=5000,20000   a generated project of 5,000 symbols and 20,000 calls
//   LANTERNMOTH_FRAME_BENCH=/some/root   a project folder
// Run on a display (xvfb-run, QT_QPA_PLATFORM=xcb) with --gtest_filter='ImpactGraphFrames*'.

#include "AppTestSupport.h"
#include "GraphFrameBench.h"
#include "ProjectStore.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <iostream>

namespace lanternmoth {
namespace {

TEST(ImpactGraphFrames, Report) {
    const QByteArray setting = qgetenv("LANTERNMOTH_FRAME_BENCH");
    if (setting.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "set LANTERNMOTH_FRAME_BENCH and run on a display";
    GraphFrameBenchOptions options;
    if (setting.startsWith('/')) {
        options.root = QString::fromLocal8Bit(setting);
    } else {
        const QList<QByteArray> counts = setting.split(',');
        options.symbols = counts.value(0).toInt();
        options.edges = counts.value(1).toInt();
    }
    EXPECT_EQ(runGraphFrameBench(options, std::cout), 0);
}

TEST(GraphFrameBench, SyntheticProjectHasTheAskedShape) {
    testing::TempDir folder;
    writeSyntheticGraphProject(folder.path(), 25, 100);
    ProjectStore store{QString()};
    store.scan(QString::fromStdString(folder.path().string()));
    ASSERT_TRUE(testing::waitUntil([&] { return store.ir() != nullptr; }));
    std::size_t edges = 0;
    for (const auto& entry : store.ir()->symbols)
        edges += entry.second.refsOut.size();
    EXPECT_EQ(store.ir()->symbols.size(), 25u);
    EXPECT_EQ(edges, 100u);
}

} // namespace
} // namespace lanternmoth
