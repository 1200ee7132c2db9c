// Typing into the filter field of a 40,000-symbol model, one key at a time, and measuring how
// long the GUI thread is ever kept from its event loop. The figure is printed, not asserted.

#include "app/AppTestSupport.h"
#include "app/KeyEvents.h"

#include "store/ProjectStore.h"
#include "sidebar/SidebarView.h"
#include "modeldata/SymbolFilter.h"
#include "sidebar/SymbolListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace lanternmoth {
namespace {

using namespace lanternmoth::testing;

constexpr int files = 400;
constexpr int functionsPerFile = 100;

void writeLargeProject(const fs::path& root) {
    for (int file = 0; file < files; ++file) {
        std::string source;
        for (int f = 0; f < functionsPerFile; ++f)
            source += "def fn_" + std::to_string(file) + "_" + std::to_string(f) + "():\n    return fn_" +
                      std::to_string(file) + "_" + std::to_string((f + 1) % functionsPerFile) + "()\n\n";
        writeFile(root / ("pkg" + std::to_string(file / 50)) / ("mod" + std::to_string(file) + ".py"), source);
    }
}

/// The longest gap between ticks of a 1 ms timer on the GUI thread: the longest time anything
/// kept the event loop from running.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, clock_.nsecsElapsed() / 1e6);
            clock_.restart();
        });
        clock_.start();
        timer_.start();
    }
    double longestMs() const { return longestMs_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longestMs_ = 0;
};

TEST(SidebarTyping, FilteringFortyThousandSymbolsKeyByKey) {
    clearSettings();
    TempDir project;
    writeLargeProject(project.path());
    ProjectStore store{QString()};
    store.scan(QString::fromStdString(project.path().string()));
    ASSERT_TRUE(waitUntil([&] { return store.scanState().kind == ProjectStore::ScanState::Kind::ready; },
                          std::chrono::minutes(3)));
    ASSERT_EQ(store.ir()->symbols.size(), static_cast<std::size_t>(files * functionsPerFile));

    SidebarView sidebar(store);
    sidebar.resize(320, 900);
    sidebar.show();
    sidebar.activateWindow();
    auto* field = sidebar.findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* list = sidebar.findChild<QAbstractItemView*>(QStringLiteral("symbolList"));
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus() && !sidebar.rowsPending(); }));
    spinEventLoop(std::chrono::milliseconds(100));

    // What one pass of the filter costs: the block each key would cost on the GUI thread.
    double passMs = 0;
    {
        QElapsedTimer pass;
        pass.start();
        const auto kept = filterSymbolIds(store.allSymbolIdsSorted(), *store.ir(), QStringLiteral("fn_1"), std::nullopt);
        passMs = pass.nsecsElapsed() / 1e6;
        EXPECT_FALSE(kept.empty());
    }

    const QString typed = QStringLiteral("fn_123_4");
    double longestKeyMs = 0;
    std::unique_ptr<StallMeter> meter;
    QEventLoop loop;
    int next = 0;
    QTimer typist;
    typist.setInterval(40); // a quick typist
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (next == typed.size()) {
            if (!sidebar.rowsPending())
                loop.quit();
            return;
        }
        QElapsedTimer key;
        key.start();
        pressKey(sidebar.windowHandle(), typed[next].unicode(), typed.mid(next, 1));
        longestKeyMs = std::max(longestKeyMs, key.nsecsElapsed() / 1e6);
        ++next;
    });
    meter = std::make_unique<StallMeter>();
    typist.start();
    loop.exec();

    EXPECT_EQ(field->text(), typed);
    const auto* model = static_cast<const SymbolListModel*>(list->model());
    std::vector<std::string> shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown.push_back(model->idAt(row));
    EXPECT_EQ(shown, store.filteredSymbolIds());
    EXPECT_EQ(shown.size(), 11u); // fn_123_4 and fn_123_40 … fn_123_49

    std::cout << "[ figures  ] 40,000 symbols: one filter pass " << passMs << " ms; longest key delivery "
              << longestKeyMs << " ms; longest GUI-thread stall while typing " << meter->longestMs() << " ms\n";
    ::testing::Test::RecordProperty("filterPassMs", std::to_string(passMs));
    ::testing::Test::RecordProperty("longestKeyMs", std::to_string(longestKeyMs));
    ::testing::Test::RecordProperty("longestStallMs", std::to_string(meter->longestMs()));
}

} // namespace
} // namespace lanternmoth
