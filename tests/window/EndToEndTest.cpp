// The application in a real window, used the way a person uses it: synthesised clicks, keys
// and drops only.

#include "AppTestSupport.h"
#include "ContentView.h"
#include "LanternmothApp.h"
#include "PreferencesManager.h"
#include "ProjectStore.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectStore::ScanState::Kind;
namespace fs = std::filesystem;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::clearSettings();
        fs::copy(LANTERNMOTH_SAMPLE_PROJECT, resources / "SampleProject", fs::copy_options::recursive);
    }
    void start() {
        app = std::make_unique<LanternmothApp>(qpath(resources.path()));
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        // Without a window manager nothing activates the window; shortcuts need it active.
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    ProjectStore& store() { return app->store(); }
    bool waitForState(Kind kind) {
        return testing::waitUntil([&] { return store().scanState().kind == kind; });
    }
    /// The toolbar button showing `text`.
    QWidget* toolbarButton(const QString& text) {
        for (QToolButton* button : app->window().findChildren<QToolButton*>())
            if (button->text() == text || (button->defaultAction() && button->defaultAction()->text() == text))
                return button;
        return nullptr;
    }
    /// Waits for the file dialog, types `name` (an entry of the folder it shows) and presses
    /// Return until it closes: a folder name first opens the folder, then Return chooses it.
    bool answerFileDialog(const QString& entry) {
        QPointer<QFileDialog> dialog; // it deletes itself when it closes
        if (!testing::waitUntil([&] {
                dialog = app->window().findChild<QFileDialog*>();
                return dialog && dialog->isVisible();
            }, 10s))
            return false;
        // No window manager activates the dialog; its name field follows typing only with focus.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            return false;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        QTest::keyClicks(name, entry);
        for (int i = 0; i < 3 && dialog && dialog->isVisible(); ++i) {
            QTest::keyClick(name, Qt::Key_Return);
            testing::spinEventLoop(100ms);
        }
        return !dialog || !dialog->isVisible();
    }

    testing::TempDir resources, work;
    std::unique_ptr<LanternmothApp> app;
};

TEST_F(EndToEndTest, FirstLaunchShowsTheSampleThenAFolderOpensThroughTheDialog) {
    start();
    ASSERT_TRUE(waitForState(Kind::ready));
    EXPECT_TRUE(store().showOnboardingOverlay());
    EXPECT_GT(store().ir()->symbols.size(), 10u);
    EXPECT_FALSE(store().ir()->diagnostics.empty()) << "the sample has an unresolved import";
    EXPECT_TRUE(store().recentProjects().isEmpty());

    testing::writeFile(work / "proj" / "a.py", "def a():\n    pass\n\ndef b():\n    a()\n");
    QDir::setCurrent(qpath(work.path())); // where the dialog opens
    QTest::keyClick(&app->window(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(answerFileDialog(QStringLiteral("proj")));
    ASSERT_TRUE(waitForState(Kind::ready)) << store().recentProjects().join(",").toStdString();
    EXPECT_EQ(store().ir()->symbols.size(), 2u);
    EXPECT_EQ(store().recentProjects(), QStringList{qpath(work / "proj")});
}

} // namespace
} // namespace lanternmoth
