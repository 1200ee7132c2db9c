#include "window/LanternmothApp.h"

#include "widgets/AppStyle.h"
#include "window/ContentView.h"
#include "settings/PreferencesManager.h"
#include "settings/PreferencesView.h"
#include "store/ProjectStore.h"
#include "widgets/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>

namespace lanternmoth {

LanternmothApp::LanternmothApp(const QString& resourceDir) {
    // Defaults first: the store's first scan already reads settings.
    PreferencesManager::registerDefaults();
    store_ = std::make_unique<ProjectStore>(resourceDir);
    window_ = std::make_unique<ContentView>(*store_);
    connect(store_.get(), &ProjectStore::settingsWindowRequested, this, &LanternmothApp::showSettingsWindow);
    buildMenus();
}

LanternmothApp::~LanternmothApp() {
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
    // Again as it opens: the labels fit the screen the window is on now.
    connect(recentMenu_, &QMenu::aboutToShow, this, &LanternmothApp::rebuildRecentMenu);
    rebuildRecentMenu();
    file->addSeparator();
    QAction* settings = file->addAction(QStringLiteral("Settings\u2026"), this, &LanternmothApp::showSettingsWindow);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"), qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Show Onboarding"), store_.get(), &ProjectStore::presentOnboarding);
}

void LanternmothApp::rebuildRecentMenu() {
    recentMenu_->clear();
    const QFontMetrics metrics(recentMenu_->font());
    const int room = menuTextRoom(*recentMenu_, window_->screen()->availableGeometry().width());
    for (const QString& path : store_->recentProjects()) {
        const QString name = QFileInfo(path).fileName();
        // One line each; a path gives up its middle only when the menu would not fit the screen.
        const QString label = metrics.elidedText(name + QStringLiteral(" \u2014 ") + path, Qt::ElideMiddle, room);
        QAction* item = recentMenu_->addAction(escapeMnemonic(label));
        connect(item, &QAction::triggered, store_.get(), [this, path] { store_->scan(path); });
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QStringLiteral("Clear Recent Projects"), store_.get(),
                                            &ProjectStore::clearRecents);
    clear->setEnabled(!store_->recentProjects().isEmpty());
}

void LanternmothApp::showSettingsWindow() {
    if (!settingsWindow_) {
        settingsWindow_ = new PreferencesView();
        // Over the main window and wholly on its screen, whatever the window manager would do.
        settingsWindow_->move(placedOnScreen(settingsWindow_->frameGeometry().size(), window_->frameGeometry(),
                                             window_->screen()->availableGeometry()));
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

} // namespace lanternmoth
