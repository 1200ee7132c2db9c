#pragma once
// The progress report a scan sends to whoever started it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lanternmoth {

enum class ScanPhase { discoveringFiles, hashing, parsing, linking, savingCache };

std::string_view toWord(ScanPhase phase);
std::optional<ScanPhase> scanPhaseFromWord(std::string_view word);

struct ScanProgress {
    ScanPhase phase = ScanPhase::discoveringFiles;
    /// Work done so far in this phase (files parsed, files linked); never clamped to `total`.
    std::int64_t processed = 0;
    /// What the scanner expects; it never sends less than 1.
    std::int64_t total = 1;
    /// The file just handled, a status text such as "Counting files…", or nothing.
    std::optional<std::string> currentPath;
};

} // namespace lanternmoth
