/*
 * Checks a stored entry's probes against a shared table with one existence answer per ledger path,
 * asking the file system only where the slot is still 0.
 */
#include "Pipeline/ProbeAnswers.h"

#include "Support/Paths.h"

namespace lanternmoth {

ProbeAnswers::ProbeAnswers(const ProbeLedger& ledger, std::filesystem::path root)
    : ledger_(ledger), root_(std::move(root)), answers_(new std::atomic<std::uint8_t>[ledger.pathCount()]) {
    for (std::size_t i = 0; i < ledger.pathCount(); ++i)
        answers_[i].store(0, std::memory_order_relaxed);
}

bool ProbeAnswers::stillHold(const ProbeLedger::Entry& entry) {
    for (std::uint32_t probe : entry.probes) {
        // A probe holds the path's index above its lowest bit and the expected answer in that bit:
        // 7 means path 3 was present, 6 that it was absent.
        std::atomic<std::uint8_t>& answer = answers_[probe >> 1];
        std::uint8_t known = answer.load(std::memory_order_relaxed);
        if (known == 0) {
            // Two workers may both ask; they get the same answer.
            known = pathExists(ledger_.pathAt(probe >> 1, root_)) ? 2 : 1;
            answer.store(known, std::memory_order_relaxed);
        }
        if ((known == 2) != bool(probe & 1))
            return false;
    }
    return true;
}

} // namespace lanternmoth
