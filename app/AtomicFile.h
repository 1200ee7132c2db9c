#pragma once
// Writing a user's file so that it is either wholly replaced or left as it was.

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace lanternmoth {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes a temporary file in the destination's folder and renames it over the destination.
/// On failure nothing is left behind and FileWriteError says why.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace lanternmoth
