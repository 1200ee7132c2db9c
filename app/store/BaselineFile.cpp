/*
 * Turns a path into a decoded model or throws. `readBytes` fetches the bytes and words each way
 * that can fail as a message naming the file; `readBaseline` decodes them and gives running out of
 * memory and an oversized document one shared message. Other exceptions from decoding pass through
 * unchanged.
 */
#include "store/BaselineFile.h"

#include "Support/FileBytes.h"
#include "Support/JsonFields.h"

#include <QLocale>

#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace lanternmoth {
namespace {

QString quoted(const QString& path) { return QStringLiteral("\u201C%1\u201D").arg(path); }

QString dataSize(std::uintmax_t bytes, int precision) {
    // The C locale keeps the number format the same on each system; with precision 0 the limit
    // reads "2 GiB".
    return QLocale::c().formattedDataSize(static_cast<qint64>(bytes), precision, QLocale::DataSizeIecFormat);
}

// Expects the file-type bits alone: with permission bits left in, no case would match.
QString fileTypeName(mode_t type) {
    switch (type) {
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFIFO: return QStringLiteral("a named pipe");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("a device");
    case S_IFSOCK: return QStringLiteral("a socket");
    default: return QStringLiteral("a special file");
    }
}

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

std::string readBytes(const QString& path) {
    RegularFileRead file = readRegularFile(path.toStdString(), maxBaselineBytes);
    QString problem;
    switch (file.outcome) {
    case RegularFileRead::Outcome::read: return std::move(file.bytes);
    case RegularFileRead::Outcome::failed:
        // One `arg` call fills both markers in a single pass, so a path that itself contains "%2"
        // stays as it is.
        problem = QStringLiteral("Could not open %1: %2").arg(quoted(path), QString::fromLocal8Bit(std::strerror(file.error)));
        break;
    case RegularFileRead::Outcome::notRegularFile:
        problem = QStringLiteral("%1 is %2, not a regular file.").arg(quoted(path), fileTypeName(file.type));
        break;
    case RegularFileRead::Outcome::tooLarge:
        problem = QStringLiteral("%1 is %2; a baseline can be at most %3.")
                      .arg(quoted(path), dataSize(file.size, 1), dataSize(maxBaselineBytes, 0));
        break;
    }
    fail(problem);
}

} // namespace

ProjectIR readBaseline(const QString& path) {
    // Running out of memory while reading or decoding says nothing about the file's validity.
    try {
        return decodeProjectIR(readBytes(path));
    } catch (const std::bad_alloc&) {
    } catch (const DocumentTooLargeError&) {
    }
    // Reached only through the two empty catch blocks, since the try block otherwise returns or
    // throws further.
    fail(QStringLiteral("%1 is too large to read in the memory available.").arg(quoted(path)));
}

} // namespace lanternmoth
