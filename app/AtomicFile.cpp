#include "AtomicFile.h"

#include <QSaveFile>

namespace lanternmoth {

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    const auto fail = [&] {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileWriteError(QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        throw FileWriteError(
            QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, file.errorString()).toStdString());
}

} // namespace lanternmoth
