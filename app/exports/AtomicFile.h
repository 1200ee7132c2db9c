#pragma once
// Writing a user's file so that it is either wholly replaced or left as it was.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>

namespace lanternmoth {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Orders the writes to each file, so that of two writes asked for one after the other the
/// second stands, whichever finishes first. A write claims its destination when it is asked
/// for; one whose claim a newer claim on the same file superseded drops its temporary instead
/// of renaming it over the file. Safe to use from any thread.
class DestinationClaims {
public:
    struct Claim {
        QString path;
        std::uint64_t number = 0;
    };
    Claim claim(const QString& path);

private:
    friend void writeFileAtomically(const QByteArray& bytes, DestinationClaims& claims, const Claim& claim);
    bool isNewest(const Claim& claim) const;

    mutable std::mutex mutex_;
    std::map<QString, std::uint64_t> newest_;
    std::uint64_t issued_ = 0;
    /// Held by a write from its check to its rename, so that no newer write renames in between.
    /// Separate from `mutex_`, so a claim never waits for a rename (which syncs to disk).
    std::mutex renaming_;
};

/// Writes a temporary file in the destination's folder and renames it over the destination.
/// On failure nothing is left behind and FileWriteError says why.
void writeFileAtomically(const QString& path, const QByteArray& bytes);
/// The same, to the claim's path, except that nothing is written, and nothing fails, when a
/// newer claim on the same file exists at the moment of the rename.
void writeFileAtomically(const QByteArray& bytes, DestinationClaims& claims, const DestinationClaims::Claim& claim);

} // namespace lanternmoth
