#pragma once
// Whether the existence answers a stored record depended on still hold. Records share most of
// their probes (every module imports the same few packages), so each path is asked at most once
// per scan, by whichever worker needs it first.

#include "Cache/ProbeLedger.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace lanternmoth {

class ProbeAnswers {
public:
    /// The ledger must outlive this object.
    ProbeAnswers(const ProbeLedger& ledger, std::filesystem::path root);

    /// Thread-safe.
    bool stillHold(const ProbeLedger::Entry& entry);

private:
    const ProbeLedger& ledger_;
    std::filesystem::path root_;
    /// 0 not asked yet, 1 absent, 2 present.
    std::unique_ptr<std::atomic<std::uint8_t>[]> answers_;
};

} // namespace lanternmoth
