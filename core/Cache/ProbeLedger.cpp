/*
 * Stores, for each source file, the path existence answers its record rests on, in a compact
 * binary form. Paths sit in a table, and an entry refers to them by index, with the answer in the
 * lowest bit. A ledger is filled through add() for files analysed afresh and carryOver() for those
 * taken from an older ledger; encode() and decode() turn the whole into bytes and back. An index
 * has meaning only within its own ledger, so entries moving between ledgers are renumbered.
 */
#include "Cache/ProbeLedger.h"

#include "Support/Paths.h"

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace lanternmoth {

namespace {

// Bytes that begin otherwise decode to an empty ledger, so a new layout needs a new text here.
constexpr std::string_view kMagic = "lanternmoth-probes-1\n";
// Cannot clash with a usable index: a probe shifts its index left by one, which leaves 31 bits for
// it.
constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();

// Writes the value in the machine's own byte order, which Reader::take() expects.
template <typename Integer>
void put(std::string& out, Integer value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

void putText(std::string& out, std::string_view text) {
    put(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

/// Reads from the front of the bytes; every read fails once one has run past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    template <typename Integer>
    std::optional<Integer> take() {
        Integer value{};
        if (rest_.size() < sizeof value)
            return std::nullopt;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return value;
    }

    // The returned view points into the bytes given to the reader; a text to be kept has to be
    // copied, as decode() does.
    std::optional<std::string_view> takeText() {
        auto size = take<std::uint32_t>();
        if (!size || rest_.size() < *size)
            return std::nullopt;
        std::string_view text = rest_.substr(0, *size);
        rest_.remove_prefix(*size);
        return text;
    }

    bool atEnd() const { return rest_.empty(); }
    std::size_t remaining() const { return rest_.size(); }

private:
    std::string_view rest_;
};

/// The root folder as given and standardized, each ending in "/" (empty when there is none).
std::array<std::string, 2> rootPrefixes(const std::filesystem::path& root) {
    std::array<std::string, 2> prefixes{root.native(), standardizePath(root)};
    // The closing slash makes the match end at a folder name: root /app must not claim /app2/x.ts.
    for (std::string& prefix : prefixes)
        if (!prefix.empty() && prefix.back() != '/')
            prefix.push_back('/');
    return prefixes;
}

/// The path relative to the root when it lies inside it.
std::string storedPath(const std::string& text, const std::array<std::string, 2>& rootPrefixes) {
    for (const std::string& prefix : rootPrefixes) {
        if (prefix.empty())
            continue;
        // With the prefix /app/, /app/src/x.ts becomes src/x.ts; /app/ itself stays whole, as its
        // remainder would be empty.
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0)
            return text.substr(prefix.size());
    }
    return text;
}

} // namespace

std::uint64_t ProbeLedger::digest(std::string_view recordBytes) {
    // Only ever compared with a digest this same kind of build wrote; a mismatch just means one
    // more analysis.
    return std::hash<std::string_view>{}(recordBytes) ^ (std::uint64_t(recordBytes.size()) << 1);
}

ProbeLedger ProbeLedger::decode(std::string_view bytes) {
    if (!bytes.starts_with(kMagic))
        return {};
    Reader reader(bytes.substr(kMagic.size()));
    ProbeLedger ledger;
    auto pathCount = reader.take<std::uint32_t>();
    if (!pathCount)
        return {};
    for (std::uint32_t i = 0; i < *pathCount; ++i) {
        auto path = reader.takeText();
        if (!path)
            return {};
        // These paths do not enter freshPathIndex_, so an add() to a decoded ledger appends a path
        // even if it is already here.
        ledger.paths_.emplace_back(*path);
    }
    auto fileCount = reader.take<std::uint32_t>();
    if (!fileCount)
        return {};
    for (std::uint32_t i = 0; i < *fileCount; ++i) {
        auto relPath = reader.takeText();
        auto recordDigest = reader.take<std::uint64_t>();
        auto probeCount = reader.take<std::uint32_t>();
        // A count the remaining bytes cannot hold is damage, not a reason to allocate.
        if (!relPath || !recordDigest || !probeCount || *probeCount > reader.remaining() / sizeof(std::uint32_t))
            return {};
        Entry entry{*recordDigest, {}};
        entry.probes.reserve(*probeCount);
        for (std::uint32_t j = 0; j < *probeCount; ++j) {
            auto probe = reader.take<std::uint32_t>();
            // Rejects an index outside the table, so that the renumbering loops can use it
            // unchecked.
            if (!probe || (*probe >> 1) >= *pathCount)
                return {};
            entry.probes.push_back(*probe);
        }
        ledger.files_.insert_or_assign(std::string(*relPath), std::move(entry));
    }
    if (!reader.atEnd())
        return {};
    return ledger;
}

// An empty older ledger carries nothing over, so one routine defines the layout for both.
std::string ProbeLedger::encode() const { return encodeWithEntriesOf(ProbeLedger{}); }

std::string ProbeLedger::encodeWithEntriesOf(const ProbeLedger& older) const {
    // The older paths in use get the indices after this ledger's own, in the order first used.
    std::vector<std::pair<const std::string*, const Entry*>> carried;
    std::vector<std::uint32_t> olderIndex(older.paths_.size(), kNoIndex);
    std::vector<std::uint32_t> olderPathsUsed;
    for (const auto& [relPath, entry] : older.files_) {
        if (files_.contains(relPath))
            continue;
        carried.emplace_back(&relPath, &entry);
        for (std::uint32_t probe : entry.probes) {
            // Numbers an older path when it is first met: with 3 own paths, older indices 7 and
            // then 2 become 3 and 4.
            std::uint32_t& index = olderIndex[probe >> 1];
            if (index != kNoIndex)
                continue;
            index = static_cast<std::uint32_t>(paths_.size() + olderPathsUsed.size());
            olderPathsUsed.push_back(probe >> 1);
        }
    }
    std::string out(kMagic);
    put(out, static_cast<std::uint32_t>(paths_.size() + olderPathsUsed.size()));
    for (const std::string& path : paths_)
        putText(out, path);
    for (std::uint32_t used : olderPathsUsed)
        putText(out, older.paths_[used]);
    put(out, static_cast<std::uint32_t>(files_.size() + carried.size()));
    // Probes go out a whole entry at a time: a ledger holds hundreds of thousands of them.
    auto putEntry = [&](const std::string& relPath, std::uint64_t recordDigest,
                        const std::vector<std::uint32_t>& probes) {
        putText(out, relPath);
        put(out, recordDigest);
        put(out, static_cast<std::uint32_t>(probes.size()));
        out.append(reinterpret_cast<const char*>(probes.data()), probes.size() * sizeof(std::uint32_t));
    };
    for (const auto& [relPath, entry] : files_)
        putEntry(relPath, entry.recordDigest, entry.probes);
    std::vector<std::uint32_t> mapped;
    for (const auto& [relPath, entry] : carried) {
        mapped.clear();
        // With older path 7 renumbered to 3, the probe 15 (7 * 2 + 1) becomes 7 (3 * 2 + 1), its
        // answer kept.
        for (std::uint32_t probe : entry->probes)
            mapped.push_back(olderIndex[probe >> 1] << 1 | (probe & 1));
        putEntry(*relPath, entry->recordDigest, mapped);
    }
    return out;
}

// The pointer leads into the ledger, and a later add() or carryOver() for the same file overwrites
// the entry behind it.
const ProbeLedger::Entry* ProbeLedger::find(const std::string& relPath) const {
    auto found = files_.find(relPath);
    return found == files_.end() ? nullptr : &found->second;
}

// Takes a path index, not a probe: the exists bit has to be shifted off first, and the index must
// be below pathCount().
std::filesystem::path ProbeLedger::pathAt(std::uint32_t index, const std::filesystem::path& root) const {
    const std::string& path = paths_[index];
    return path.starts_with('/') ? std::filesystem::path(path) : root / path;
}

void ProbeLedger::add(const std::string& relPath, std::uint64_t recordDigest, const std::vector<PathProbe>& probes,
                      const std::filesystem::path& root) {
    Entry entry{recordDigest, {}};
    entry.probes.reserve(probes.size());
    const auto prefixes = rootPrefixes(root);
    // A path at index 5 gives 11 when it existed and 10 when it did not.
    for (const PathProbe& probe : probes)
        entry.probes.push_back(intern(storedPath(probe.path, prefixes)) << 1 | std::uint32_t(probe.exists));
    files_.insert_or_assign(relPath, std::move(entry));
}

void ProbeLedger::carryOver(const std::string& relPath, const ProbeLedger& older, const Entry& entry) {
    // The index table belongs to one older ledger, recognized by its address, and starts afresh
    // when another comes. That ledger must stay in place, its paths unchanged, between calls.
    if (carriedFrom_ != &older) {
        carriedFrom_ = &older;
        carriedIndex_.assign(older.paths_.size(), kNoIndex);
    }
    Entry copy{entry.recordDigest, {}};
    copy.probes.reserve(entry.probes.size());
    for (std::uint32_t probe : entry.probes) {
        std::uint32_t& index = carriedIndex_[probe >> 1];
        if (index == kNoIndex) {
            // Appended as it is: a path a fresh analysis also asked about may then be kept twice,
            // which costs one more question and saves hashing every path on every scan.
            index = static_cast<std::uint32_t>(paths_.size());
            paths_.push_back(older.paths_[probe >> 1]);
        }
        copy.probes.push_back(index << 1 | (probe & 1));
    }
    files_.insert_or_assign(relPath, std::move(copy));
}

// The index offered is the table's current size, the very place push_back() then fills; a path
// already known keeps its first index and the table does not grow.
std::uint32_t ProbeLedger::intern(std::string path) {
    auto [at, inserted] = freshPathIndex_.try_emplace(std::move(path), static_cast<std::uint32_t>(paths_.size()));
    if (inserted)
        paths_.push_back(at->first);
    return at->second;
}

} // namespace lanternmoth
