/*
 * Shows file dialogs and one warning box without blocking, and hands each result to the caller's
 * callback later, from the event loop. The file dialogs share one helper, which remembers a folder
 * per kind and reports a dismissed dialog as an empty string. The warning box is tracked so that
 * it can be withdrawn, in which case its callback is not called.
 */
#include "window/WindowDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace lanternmoth {
namespace {

/// Opens `dialog` window-modal without a nested event loop, in `lastFolder` once a choice of
/// its kind was made, and hands its one answer on; a choice makes its folder the next start.
void openFileDialog(QFileDialog* dialog, QString* lastFolder, std::function<void(const QString&)> done) {
    if (!lastFolder->isEmpty())
        dialog->setDirectory(*lastFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, lastFolder, done = std::move(done)](int result) {
                         // A dismissed dialog can still list a selection, so the result code
                         // decides whether the list counts.
                         const QStringList chosen = dialog->selectedFiles();
                         if (result != QDialog::Accepted || chosen.isEmpty()) {
                             done(QString());
                             return;
                         }
                         *lastFolder = QFileInfo(chosen.front()).absolutePath();
                         // The folder is stored before the callback runs, so a dialog of the same
                         // kind opened from inside the callback already starts there.
                         done(chosen.front());
                     });
    dialog->open();
}

} // namespace

// The box is a child of the window, not of this object, so it could otherwise stay open and answer
// after this object is gone.
WindowDialogs::~WindowDialogs() { withdrawLargeProjectQuestion(); }

void WindowDialogs::chooseProjectFolder(std::function<void(const QString&)> done) {
    auto* dialog = new QFileDialog(window_, QStringLiteral("Select a project folder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    openFileDialog(dialog, &lastProjectParent_, std::move(done));
}

void WindowDialogs::chooseBaselineFile(std::function<void(const QString&)> done) {
    auto* dialog = new QFileDialog(window_, QStringLiteral("Select baseline snapshot (ProjectIR JSON)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    openFileDialog(dialog, &lastBaselineFolder_, std::move(done));
}

void WindowDialogs::chooseExportDestination(GraphExportFormat format, std::function<void(const QString&)> done) {
    auto* dialog = new QFileDialog(window_, QStringLiteral("Export graph"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(GraphExportFormats::nameFilter(format));
    // A name typed without a suffix gets the one of the chosen format.
    dialog->setDefaultSuffix(GraphExportFormats::word(format));
    openFileDialog(dialog, &lastExportFolder_, std::move(done));
    // Opening returns at once, so this still runs before the user can answer, and by now the
    // helper has set the folder in which the name is suggested.
    dialog->selectFile(GraphExportFormats::defaultFileName(format));
}

void WindowDialogs::askLargeProject(std::int64_t fileCount, std::function<void(LargeProjectAnswer)> done) {
    // One question stands at a time: a second call drops the first box, and the first callback
    // never runs.
    withdrawLargeProjectQuestion();
    const LargeProjectQuestion question = largeProjectQuestion(fileCount);
    auto* box = new QMessageBox(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton, window_);
    // Left to itself, the box would guess the format and could read markup in the text as rich
    // text.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // One role for all three keeps them in this order whatever the desktop's button layout;
    // Return and Escape still go to Continue and Cancel.
    QPushButton* proceed = box->addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::AcceptRole);
    QPushButton* excludeMore = box->addButton(QStringLiteral("Exclude More\u2026"), QMessageBox::AcceptRole);
    box->setDefaultButton(proceed);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, proceed, excludeMore, done = std::move(done)] {
        // Whatever is neither of the two tested buttons counts as cancel, including a box that
        // finished with no button clicked.
        const QAbstractButton* clicked = box->clickedButton();
        done(clicked == proceed       ? LargeProjectAnswer::proceed
             : clicked == excludeMore ? LargeProjectAnswer::excludeMore
                                      : LargeProjectAnswer::cancel);
    });
    question_ = box;
    box->open();
}

void WindowDialogs::withdrawLargeProjectQuestion() {
    // The guarded pointer turns null once an answered box has deleted itself, so withdrawing after
    // that does nothing.
    if (!question_)
        return;
    // Closed without an answer: disconnect first so the withdrawn question answers nothing.
    question_->disconnect();
    question_->close();
    // Deletion on close is deferred, so the pointer is cleared by hand; otherwise it would still
    // name the closed box for a while.
    question_.clear();
}

} // namespace lanternmoth
