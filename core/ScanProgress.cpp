/*
 * Converts scan phases to words and back through a table indexed by enumerator value; enum order,
 * table and the loop's bound must change together.
 */
#include "ScanProgress.h"

namespace lanternmoth {

namespace {
constexpr std::string_view kPhaseWords[] = {"discoveringFiles", "hashing", "parsing", "linking", "savingCache"};
}

std::string_view toWord(ScanPhase phase) { return kPhaseWords[static_cast<int>(phase)]; }

std::optional<ScanPhase> scanPhaseFromWord(std::string_view word) {
    for (int i = 0; i < 5; ++i)
        if (kPhaseWords[i] == word)
            return static_cast<ScanPhase>(i);
    return std::nullopt;
}

} // namespace lanternmoth
