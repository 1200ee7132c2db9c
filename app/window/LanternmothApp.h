#pragma once
// The application: registers the setting defaults, creates the one store, the main window with
// its menus, and the settings window when it is asked for.

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QWidget;

namespace lanternmoth {

class ContentView;
class ProjectStore;

class LanternmothApp : public QObject {
    Q_OBJECT
public:
    /// `resourceDir` is where the bundled sample project lives: the program's own folder.
    explicit LanternmothApp(const QString& resourceDir);
    ~LanternmothApp() override;

    ProjectStore& store() { return *store_; }
    ContentView& window() { return *window_; }
    void showSettingsWindow();

private:
    void buildMenus();
    void rebuildRecentMenu();

    std::unique_ptr<ProjectStore> store_;
    std::unique_ptr<ContentView> window_;
    QMenu* recentMenu_ = nullptr;
    QPointer<QWidget> settingsWindow_;
};

} // namespace lanternmoth
