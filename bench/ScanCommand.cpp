/*
 * Runs one benchmark scan and prints its results, in one of two modes. With a cancel delay it only
 * times how fast the scan stops, and prints no model numbers. Otherwise it scans to the end,
 * prints the summary, phase times and peak memory, and writes the export last.
 */
#include "ScanCommand.h"

#include "Export/ProjectExport.h"
#include "ModelSummary.h"
#include "ResourceUsage.h"
#include "TimedScan.h"

#include <fstream>
#include <iomanip>
#include <ostream>
#include <stdexcept>

namespace lanternmoth::bench {

namespace {

void writeExport(const ProjectIR& model, const std::filesystem::path& file) {
    const std::string bytes = ProjectExport::projectIRJSON(model, true);
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check that follows also catches a write that fails only
    // at the end, as on a full disk.
    stream.close();
    if (!stream) throw std::runtime_error("cannot write " + file.string());
}

} // namespace

int runScanCommand(const BenchOptions& options, std::ostream& out) {
    if (options.cancelAfterMs) {
        std::optional<double> latency = measureCancelLatency(options.folder, options.parallel, options.batch,
                                                             std::chrono::milliseconds(*options.cancelAfterMs));
        if (latency) out << std::fixed << std::setprecision(3) << "cancel latency seconds: " << *latency << '\n';
        else out << "cancel latency seconds: none (the scan finished first)\n";
        return 0;
    }
    const TimedScan scan = runTimedScan(options.folder, options.parallel, options.batch);
    printSummary(out, summarize(scan.model, scan.files));
    // Where the time went: each phase lasts until the next one's first report.
    out << std::fixed << std::setprecision(3) << "phase seconds: counting "
        << (scan.phaseStarts.empty() ? scan.seconds : scan.phaseStarts.front().second);
    // With phase starts at 0.5 and 2.0 and a total of 3.0, this prints counting 0.500, then 1.500
    // and 1.000, which add up to the total. Without any report, counting gets the whole time.
    double start = scan.phaseStarts.empty() ? scan.seconds : scan.phaseStarts.front().second;
    for (std::size_t i = 0; i < scan.phaseStarts.size(); ++i) {
        const double end = i + 1 < scan.phaseStarts.size() ? scan.phaseStarts[i + 1].second : scan.seconds;
        out << ' ' << toWord(scan.phaseStarts[i].first) << ' ' << (end - start);
        start = end;
    }
    out << '\n' << "seconds: " << scan.seconds << '\n'
        << std::setprecision(1) << "peak RSS MiB: " << peakResidentMiB() << '\n';
    // Comes after the peak is read, so the memory for the JSON text does not count towards the
    // scan.
    if (options.exportFile) writeExport(scan.model, *options.exportFile);
    return 0;
}

} // namespace lanternmoth::bench
