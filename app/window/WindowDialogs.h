#pragma once
// The store's questions as real dialogs over the main window.

#include "store/StoreDialogs.h"

#include <QPointer>

class QMessageBox;
class QWidget;

namespace lanternmoth {

class WindowDialogs : public StoreDialogs {
public:
    explicit WindowDialogs(QWidget* window) : window_(window) {}
    ~WindowDialogs() override;

    void chooseProjectFolder(std::function<void(const QString&)> done) override;
    void chooseBaselineFile(std::function<void(const QString&)> done) override;
    void chooseExportDestination(GraphExportFormat format, std::function<void(const QString&)> done) override;
    void askLargeProject(std::int64_t fileCount, std::function<void(LargeProjectAnswer)> done) override;
    void withdrawLargeProjectQuestion() override;

private:
    QWidget* window_;
    QPointer<QMessageBox> question_;
    // Where each kind of file dialog opens next: the folder holding the last choice of its kind
    // (for a project, the folder around it, where its neighbours are). Kept for the run only;
    // before the first choice of its kind a dialog opens where Qt's dialogs last were, at
    // first the working directory.
    QString lastProjectParent_;
    QString lastBaselineFolder_;
    QString lastExportFolder_;
};

} // namespace lanternmoth
