// The probe ledger ("probes.bin"): whatever is on disk either reads as nothing known or as a
// ledger whose own bytes read back as the same ledger, and whose entries carry over into the
// ledger an unfinished scan stores.

#include "FuzzCheck.h"

#include "Cache/ProbeLedger.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace lanternmoth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ProbeLedger ledger = ProbeLedger::decode(bytes);
    const std::string again = ledger.encode();
    const ProbeLedger back = ProbeLedger::decode(again);
    fuzz::check(back.fileCount() == ledger.fileCount() && back.pathCount() == ledger.pathCount(),
                "a decoded ledger's bytes read back with the same files and paths");
    fuzz::check(back.encode().size() == again.size(), "a ledger's bytes keep their size through a round trip");
    const ProbeLedger carried = ProbeLedger::decode(ProbeLedger().encodeWithEntriesOf(ledger));
    fuzz::check(carried.fileCount() == ledger.fileCount() && carried.pathCount() <= ledger.pathCount(),
                "every older entry carries over, with no path it does not use");
    fuzz::check(ledger.encodeWithEntriesOf(back) == again,
                "a file's own entry wins over the older one");
    return 0;
}
