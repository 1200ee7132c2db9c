/*
 * Writes bytes to a temporary through QSaveFile and puts it in place with commit. A caller that
 * may have several writes to one file under way first takes a claim, then passes it to the second
 * writer, which commits only if that claim is still the newest. Failures at any step end in one
 * function that cancels the write and throws.
 */
#include "exports/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace lanternmoth {
namespace {

[[noreturn]] void fail(const QString& path, QSaveFile& file) {
    // Read first, since later calls may change errno.
    const int error = errno;
    // A full disk shows up at the final flush, where Qt only knows "Unknown error".
    QString reason = file.errorString();
    if ((reason.isEmpty() || reason == QLatin1String("Unknown error")) && error != 0)
        reason = QString::fromLocal8Bit(std::strerror(error));
    file.cancelWriting();
    throw FileWriteError(QStringLiteral("Could not write \u201C%1\u201D: %2").arg(path, reason).toStdString());
}

void writeTemporary(const QString& path, QSaveFile& file, const QByteArray& bytes) {
    // Keeps an error left by earlier, unrelated work out of the message.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file);
    if (file.write(bytes) != bytes.size())
        fail(path, file);
}

/// One name for each file however the path was written (relative, with "." or "..").
QString fileKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

DestinationClaims::Claim DestinationClaims::claim(const QString& path) {
    std::lock_guard lock(mutex_);
    const std::uint64_t number = ++issued_;
    newest_[fileKey(path)] = number;
    return {path, number};
}

bool DestinationClaims::isNewest(const Claim& claim) const {
    std::lock_guard lock(mutex_);
    // `at` throws for a path never claimed here, so a claim must be checked against the object
    // that issued it.
    return newest_.at(fileKey(claim.path)) == claim.number;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    writeTemporary(path, file, bytes);
    if (!file.commit())
        fail(path, file);
}

void writeFileAtomically(const QByteArray& bytes, DestinationClaims& claims, const DestinationClaims::Claim& claim) {
    QSaveFile file(claim.path);
    writeTemporary(claim.path, file, bytes);
    // Taken only after the temporary is written, so slow writes can overlap.
    std::lock_guard renaming(claims.renaming_);
    if (!claims.isNewest(claim))
        return; // the temporary goes with `file`
    if (!file.commit())
        fail(claim.path, file);
}

} // namespace lanternmoth
