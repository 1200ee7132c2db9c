#pragma once
// What each stored record's import resolutions depended on: the existence answers its analysis
// got, and a digest of the record's bytes. A record is reused only while its file is unchanged
// and every answer still holds, so that adding, removing or renaming a file re-analyses exactly
// the files whose resolutions might change.

#include "Support/PathProbeRecording.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lanternmoth {

class ProbeLedger {
public:
    struct Entry {
        /// ProbeLedger::digest of the record's bytes: a record rewritten by a scan that never got
        /// to store its ledger does not match the entry of the record it replaced.
        std::uint64_t recordDigest = 0;
        /// (path index << 1) | exists.
        std::vector<std::uint32_t> probes;
    };

    static std::uint64_t digest(std::string_view recordBytes);
    /// Nothing known on any damage, so that every record is analysed again.
    static ProbeLedger decode(std::string_view bytes);
    std::string encode() const;
    /// The bytes of this ledger together with the entries of `older` for the files it has none
    /// for (what a scan that has not finished can vouch for), keeping only the older paths those
    /// entries use.
    std::string encodeWithEntriesOf(const ProbeLedger& older) const;

    const Entry* find(const std::string& relPath) const;
    /// Paths inside the project are kept relative to its root.
    std::filesystem::path pathAt(std::uint32_t index, const std::filesystem::path& root) const;
    std::size_t pathCount() const { return paths_.size(); }
    std::size_t fileCount() const { return files_.size(); }

    /// The answers a fresh analysis got, for the record with that digest.
    void add(const std::string& relPath, std::uint64_t recordDigest, const std::vector<PathProbe>& probes,
             const std::filesystem::path& root);
    /// Takes over the entry of `relPath` from an older ledger.
    void carryOver(const std::string& relPath, const ProbeLedger& older, const Entry& entry);

private:
    std::uint32_t intern(std::string path);

    std::vector<std::string> paths_;
    /// The paths add() brought in, each once.
    std::unordered_map<std::string, std::uint32_t> freshPathIndex_;
    std::unordered_map<std::string, Entry> files_;
    /// Index in the older ledger of carryOver() → index here, or UINT32_MAX.
    std::vector<std::uint32_t> carriedIndex_;
    const ProbeLedger* carriedFrom_ = nullptr;
};

} // namespace lanternmoth
