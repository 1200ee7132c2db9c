#include "AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace lanternmoth {
namespace {

[[noreturn]] void fail(const QString& path, QSaveFile& file) {
    const int error = errno;
    // A full disk shows up at the final flush, where Qt only knows "Unknown error".
    QString reason = file.errorString();
    if ((reason.isEmpty() || reason == QLatin1String("Unknown error")) && error != 0)
        reason = QString::fromLocal8Bit(std::strerror(error));
    file.cancelWriting();
    throw FileWriteError(QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, reason).toStdString());
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file);
    if (file.write(bytes) != bytes.size())
        fail(path, file);
    if (!file.commit())
        fail(path, file);
}

} // namespace lanternmoth
