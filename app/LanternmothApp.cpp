/*
 * Creates the project store, the main window and the menus, and connects them. Menu actions call
 * into the store or the window, while the store's signals rebuild the recent menu and open the
 * settings. The window holds a reference to the store, which fixes the order of both construction
 * and destruction.
 */
#include "LanternmothApp.h"

#include "AppStyle.h"
#include "ContentView.h"
#include "PreferencesManager.h"
#include "PreferencesView.h"
#include "ProjectStore.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenuBar>

namespace lanternmoth {
namespace {

constexpr int maxRecentLabelWidth = 640;

} // namespace

LanternmothApp::LanternmothApp(const QString& resourceDir) {
    // Defaults first: the store's first scan already reads settings.
    PreferencesManager::registerDefaults();
    store_ = std::make_unique<ProjectStore>(resourceDir);
    window_ = std::make_unique<ContentView>(*store_);
    connect(store_.get(), &ProjectStore::settingsWindowRequested, this, &LanternmothApp::showSettingsWindow);
    buildMenus();
}

LanternmothApp::~LanternmothApp() {
    // The settings window has no parent to delete it. It deletes itself when closed, and then
    // there is nothing left to delete here.
    delete settingsWindow_.data();
    // The window goes before the store it shows; the store then stops and joins its threads.
    window_.reset();
    store_.reset();
}

void LanternmothApp::buildMenus() {
    QMenuBar* bar = window_->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(window_->openProjectAction());
    recentMenu_ = file->addMenu(QStringLiteral("Open Recent"));
    connect(store_.get(), &ProjectStore::recentProjectsChanged, this, &LanternmothApp::rebuildRecentMenu);
    // The signal reports later changes only, so the first fill is done by hand.
    rebuildRecentMenu();
    file->addSeparator();
    QAction* settings = file->addAction(QStringLiteral("Settings\u2026"), this, &LanternmothApp::showSettingsWindow);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // On macOS the role moves the entry into the application menu, as it does for Quit below.
    settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"), qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Show Onboarding"), store_.get(), &ProjectStore::presentOnboarding);
}

void LanternmothApp::rebuildRecentMenu() {
    // Clearing deletes the old actions that the menu owns, and their connections go with them.
    recentMenu_->clear();
    const QFontMetrics metrics(recentMenu_->font());
    for (const QString& path : store_->recentProjects()) {
        const QString name = QFileInfo(path).fileName();
        // One line each; a long path gives up its middle.
        const QString label = metrics.elidedText(name + QStringLiteral(" \u2014 ") + path, Qt::ElideMiddle, maxRecentLabelWidth);
        // Escaping comes after eliding, so the width is measured on the text as shown and no
        // escape can be cut in half.
        QAction* item = recentMenu_->addAction(escapeMnemonic(label));
        // The path is captured by value, because the action outlives the loop. With the store as
        // context the connection ends when the store does.
        connect(item, &QAction::triggered, store_.get(), [this, path] { store_->scan(path); });
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QStringLiteral("Clear Recent Projects"), store_.get(),
                                            &ProjectStore::clearRecents);
    // Read from the store again on each rebuild, so the entry is greyed out while the list is
    // empty.
    clear->setEnabled(!store_->recentProjects().isEmpty());
}

void LanternmothApp::showSettingsWindow() {
    // An open window is reused; after a close the pointer is null and a new one is made. Raising
    // and activating bring forward a window that was already open behind others.
    if (!settingsWindow_)
        settingsWindow_ = new PreferencesView();
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

} // namespace lanternmoth
