// The graph with nothing selected, in the real main window: every node of the sample project on
// screen at a large and a small window size, and a stored edge opacity that is not a number
// drawn as the default.

#include "AppTestSupport.h"
#include "window/ContentView.h"
#include "graph/ImpactGraphView.h"
#include "window/LanternmothApp.h"
#include "graph/NodeStyle.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"
#include "WindowDriver.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace testing;
using Kind = ProjectStore::ScanState::Kind;

class RestingGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        clearSettings();
        PreferencesManager::setValue(SettingsKey::hasCompletedOnboarding, true);
        app = std::make_unique<LanternmothApp>(QString::fromStdString(resources.path()));
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        graph = app->window().findChild<ImpactGraphView*>();
        ASSERT_NE(graph, nullptr);
        app->store().scan(QStringLiteral(LANTERNMOTH_SAMPLE_PROJECT));
        ASSERT_TRUE(waitUntil([&] { return app->store().scanState().kind == Kind::ready; }));
        ASSERT_TRUE(waitUntil([&] { return app->store().selectedSymbolId().has_value(); }));
        app->store().clearSelection();
        ASSERT_TRUE(waitUntil([&] { return !app->store().selectedSymbolId(); }));
    }

    /// Resizes the window and waits until the graph has its new size and every node rests.
    void resizeWindow(int width, int height) {
        app->window().resize(width, height);
        ASSERT_TRUE(waitUntil([&] { return app->window().size() == QSize(width, height); }))
            << "the window cannot be " << width << "x" << height;
        spinEventLoop(std::chrono::milliseconds(100));
        ASSERT_TRUE(waitUntil([&] { return !graph->animating(); }));
    }

    /// The ids whose node, with its radius, reaches outside the graph's rectangle.
    std::vector<std::string> nodesOffScreen() {
        const QRectF area(QPointF(0, 0), QSizeF(graph->size()));
        const double r = nodeRadius({}, std::nullopt, 1.0);
        std::vector<std::string> off;
        for (const auto& [id, symbol] : app->store().ir()->symbols) {
            const auto p = graph->screenPoint(id);
            if (!p || !area.contains(QRectF(*p - QPointF(r, r), QSizeF(2 * r, 2 * r))))
                off.push_back(id);
        }
        return off;
    }

    TempDir resources;
    std::unique_ptr<LanternmothApp> app;
    ImpactGraphView* graph = nullptr;
};

TEST_F(RestingGraphTest, EveryNodeOfTheSampleIsOnScreenLargeAndSmall) {
    for (const QSize size : {QSize(1280, 800), QSize(700, 480)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        resizeWindow(size.width(), size.height());
        EXPECT_EQ(app->store().ir()->symbols.size(), 24u);
        EXPECT_EQ(nodesOffScreen(), std::vector<std::string>{});
    }
}

TEST_F(RestingGraphTest, AnEdgeOpacityThatIsNotANumberDrawsAsTheDefault) {
    resizeWindow(1000, 700);
    const auto frameWith = [&](const QString& stored) {
        // Stored as text, the way a hand-edited settings file reads back.
        PreferencesManager::setValue(SettingsKey::edgeOpacity, stored);
        spinEventLoop(std::chrono::milliseconds(100));
        return graph->grabFramebuffer();
    };
    const QImage atDefault = frameWith(QStringLiteral("0.55"));
    EXPECT_NE(frameWith(QStringLiteral("1.0")), atDefault) << "the setting shows in the picture";
    EXPECT_EQ(frameWith(QStringLiteral("nan")), atDefault);
    EXPECT_EQ(frameWith(QStringLiteral("inf")), atDefault);
}

} // namespace
} // namespace lanternmoth
