#pragma once
// The questions the store asks a person: folder, baseline and export destination choices and
// the large-project confirmation. The window supplies dialogs; tests supply scripted answers.

#include "exports/GraphExportFormat.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace lanternmoth {

enum class LargeProjectAnswer { proceed, cancel, excludeMore };

class StoreDialogs {
public:
    virtual ~StoreDialogs() = default;

    /// Each call answers at most once, later, on the GUI thread. An empty path means the
    /// person cancelled; then the store changes nothing.
    virtual void chooseProjectFolder(std::function<void(const QString& folder)> done) = 0;
    virtual void chooseBaselineFile(std::function<void(const QString& file)> done) = 0;
    virtual void chooseExportDestination(GraphExportFormat format, std::function<void(const QString& file)> done) = 0;

    /// Asks whether to scan a project of `fileCount` source files (10000 or more).
    virtual void askLargeProject(std::int64_t fileCount, std::function<void(LargeProjectAnswer)> done) = 0;
    /// The question's scan was superseded or cancelled: close it without an answer.
    virtual void withdrawLargeProjectQuestion() = 0;
};

/// The title and text of the large-project question for a count of 10000 or more.
struct LargeProjectQuestion {
    QString title;
    QString text;
};
LargeProjectQuestion largeProjectQuestion(std::int64_t fileCount);

} // namespace lanternmoth
