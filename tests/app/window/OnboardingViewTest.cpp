/*
 * Drives the real main window with a store to check when the onboarding card appears, what it
 * covers and how it is dismissed. The fixture clears the settings, shows the window and waits
 * until it is active, because the tests then send Return to the window itself. Dismissal is read
 * from the card's visibility, the store's overlay flag and the stored preference.
 */
#include "app/AppTestSupport.h"
#include "app/KeyEvents.h"

#include "window/ContentView.h"
#include "window/OnboardingView.h"
#include "settings/PreferencesManager.h"
#include "store/ProjectStore.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace lanternmoth {
namespace {

using namespace lanternmoth::testing;

class OnboardingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearSettings();
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window_; }));
        card_ = window_.findChild<OnboardingView*>();
        ASSERT_NE(card_, nullptr);
    }
    bool completed() const { return PreferencesManager::flag(SettingsKey::hasCompletedOnboarding, false); }
    void pressReturn() {
        // The key goes to the native window and not to the card, so Qt's own routing decides who
        // gets it. The handle exists because SetUp has already shown the window.
        pressKey(window_.windowHandle(), Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
    }

    /// The bundled sample project lives in the resource folder the store is given.
    ProjectStore store_{QFileInfo(QStringLiteral(LANTERNMOTH_SAMPLE_PROJECT)).absolutePath()};
    // Declared after the store it refers to, so it is built later and destroyed first.
    ContentView window_{store_};
    OnboardingView* card_ = nullptr;
};

TEST_F(OnboardingViewTest, FirstLaunchShowsTheCardUntilGotIt) {
    ASSERT_TRUE(waitUntil([&] { return store_.showOnboardingOverlay(); }));
    EXPECT_TRUE(card_->isVisible());
    // The backdrop dims the whole window: menu bar, toolbar and status bar too.
    EXPECT_EQ(card_->geometry(), window_.rect());
    // childAt() returns the topmost visible child at a point, so getting the card at each bar's
    // centre shows that it lies above the bar.
    for (const QWidget* bar : {static_cast<QWidget*>(window_.menuBar()), static_cast<QWidget*>(window_.statusBar()),
                               static_cast<QWidget*>(window_.findChild<QToolBar*>())})
        EXPECT_EQ(window_.childAt(bar->geometry().center()), card_) << "over " << bar->metaObject()->className();
    // The sample scan ends beneath the card, which stays.
    ASSERT_TRUE(waitUntil([&] { return store_.scanState().kind == ProjectStore::ScanState::Kind::ready; }));
    // Gives a late reaction to the finished scan time to run, so a card hidden by it would be
    // noticed.
    spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_TRUE(card_->isVisible());
    card_->gotItButton()->click();
    EXPECT_FALSE(card_->isVisible());
    EXPECT_TRUE(completed());
}

TEST_F(OnboardingViewTest, ReturnPressesGotItOnlyWhileTheCardShows) {
    ASSERT_TRUE(waitUntil([&] { return card_->isVisible(); }));
    pressReturn();
    EXPECT_FALSE(card_->isVisible());
    EXPECT_FALSE(store_.showOnboardingOverlay());
    EXPECT_TRUE(completed());

    // With the flag gone, a second Return that still reached the button would store true again and
    // be noticed.
    PreferencesManager::remove(SettingsKey::hasCompletedOnboarding);
    pressReturn();
    EXPECT_FALSE(completed());

    // "Show Onboarding" raises the same card after completion, and Got it stores true again.
    store_.presentOnboarding();
    EXPECT_TRUE(card_->isVisible());
    pressReturn();
    EXPECT_FALSE(card_->isVisible());
    EXPECT_TRUE(completed());
}

TEST_F(OnboardingViewTest, TipsInOrderEachWithItsGlyph) {
    EXPECT_EQ(OnboardingView::tips(),
              (QStringList{"Click any symbol to see its blast radius",
                           "Red = selected, Orange = direct impact, Yellow = 2nd level, Green = 3rd level",
                           "Use Ctrl+F to search, Ctrl+O to open your project",
                           "Check the Diagnostics panel for unresolved imports"}));
    // The labels are compared as one list, title first and then glyph and tip in turn, so an extra
    // or misplaced label fails too.
    QStringList texts;
    for (const QLabel* label : card_->findChildren<QLabel*>())
        texts << label->text();
    QStringList expected{QStringLiteral("Welcome to Lanternmoth")};
    for (const QString& tip : OnboardingView::tips())
        expected << QStringLiteral("\u2726") << tip;
    EXPECT_EQ(texts, expected);
}

} // namespace
} // namespace lanternmoth
