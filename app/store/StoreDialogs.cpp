/*
 * Words the large-project question as a title and a text with the file count filled in, in a
 * milder and a stronger version.
 */
#include "store/StoreDialogs.h"

namespace lanternmoth {

LargeProjectQuestion largeProjectQuestion(std::int64_t fileCount) {
    const QString count = QString::number(fileCount);
    // 49999 files still get the milder wording; 50000 is the first count to get the warning about
    // minutes and memory.
    if (fileCount >= 50000)
        return {QStringLiteral("Very large project"),
                QStringLiteral("This project contains %1 source files. Scanning may take several minutes and use "
                               "significant memory. Consider scanning a subdirectory or excluding more folders.")
                    .arg(count)};
    return {QStringLiteral("Large project"),
            QStringLiteral("This project contains %1 source files. Scanning may take a while. You can exclude "
                           "folders (e.g. build outputs) to speed it up.")
                .arg(count)};
}

} // namespace lanternmoth
