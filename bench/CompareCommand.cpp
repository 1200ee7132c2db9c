/*
 * Times the same folder in several ways within one process and sets the scans against the floors.
 * The files are listed once and read into memory, four floors are measured over that list, and
 * then two scans walk the folder themselves. Printing waits until all the timing is done. The
 * first scan must come before the second, which relies on what the first left in the cache.
 */
#include "CompareCommand.h"

#include "ResourceUsage.h"
#include "ScanFloors.h"
#include "ScopedDataHome.h"
#include "Support/FileBytes.h"
#include "TimedScan.h"

#include <iomanip>
#include <ostream>

namespace lanternmoth::bench {

namespace {

/// Brings every file into the page cache first, so that no measurement pays for the disk
/// and the first one is not penalised against the others.
void warmPageCache(const AcceptedFiles& accepted) {
    for (const EnumeratedFile& file : accepted.files) static_cast<void>(readFileBytes(file.url));
}

// The precision means decimals only because the caller has already put the stream in fixed
// notation; without that, 12.3456 would print as 12.3 instead of 12.346.
void printSeconds(std::ostream& out, const char* label, double seconds) {
    out << label << " seconds: " << std::setprecision(3) << seconds << '\n';
}

// A denominator of zero prints as 0.00 instead of dividing.
void printRatio(std::ostream& out, const char* label, double numerator, double denominator) {
    out << label << ": " << std::setprecision(2) << (denominator > 0 ? numerator / denominator : 0.0) << '\n';
}

} // namespace

int runCompareCommand(const BenchOptions& options, std::ostream& out) {
    // The command line admits only values from 1 up, so the cast keeps the number. Floors and
    // scans get the same one, which keeps their ratios comparable.
    const std::size_t threads = static_cast<std::size_t>(options.parallel);
    const AcceptedFiles accepted = acceptedFiles(options.folder);
    warmPageCache(accepted);

    const double readFloor = measureFloor(accepted, FloorDepth::readAndHash, threads);
    const double parseFloor = measureFloor(accepted, FloorDepth::parse, threads);
    const double queryFloor = measureFloor(accepted, FloorDepth::query, threads);
    const double onePassFloor = measureFloor(accepted, FloorDepth::onePassQuery, threads);
    double cold = 0;
    double warm = 0;
    std::int64_t scannedFiles = 0;
    {
        // Both scans share this one scope: the first finds the cache empty, the second finds it
        // filled. A scope for each would make both of them cold.
        ScopedDataHome emptyCache;
        cold = runTimedScan(options.folder, options.parallel, options.batch).seconds;
        TimedScan warmScan = runTimedScan(options.folder, options.parallel, options.batch);
        warm = warmScan.seconds;
        scannedFiles = warmScan.files;
    }

    out << std::fixed << "files: " << accepted.files.size() << '\n';
    // A mismatch means that the floors and the scans did not cover the same files, so the ratios
    // need care. It is only reported; the exit status stays 0.
    if (scannedFiles != static_cast<std::int64_t>(accepted.files.size()))
        out << "scanned files: " << scannedFiles << " (the folder changed, or the walks disagree)\n";
    printSeconds(out, "read+hash floor", readFloor);
    printSeconds(out, "parse floor", parseFloor);
    printSeconds(out, "query floor", queryFloor);
    printSeconds(out, "one-pass query floor", onePassFloor);
    printSeconds(out, "cold scan", cold);
    printSeconds(out, "warm scan", warm);
    printRatio(out, "cold / query floor", cold, queryFloor);
    printRatio(out, "cold / one-pass query floor", cold, onePassFloor);
    printRatio(out, "warm / read floor", warm, readFloor);
    out << std::setprecision(1) << "peak RSS MiB: " << peakResidentMiB() << '\n';
    return 0;
}

} // namespace lanternmoth::bench
