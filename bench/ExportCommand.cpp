/*
 * Scans a folder, lays the model out, encodes one export and writes it, printing the time of each
 * step. The steps run in sequence because each needs an earlier result: the model feeds the
 * layout, model and positions feed makeData, and its bytes go to the file.
 */
#include "ExportCommand.h"

#include "exports/AtomicFile.h"
#include "exports/GraphExport.h"
#include "ModelSummary.h"
#include "modeldata/NodeLayout.h"
#include "ResourceUsage.h"
#include "TimedScan.h"

#include <QGuiApplication>

#include <iomanip>
#include <ostream>

namespace lanternmoth::bench {
namespace {

GraphExportFormat formatOf(const std::string& word) {
    if (const auto format = GraphExportFormats::fromWord(QString::fromStdString(word)))
        return *format;
    throw UsageError("--format needs json, dot, svg or png, not \"" + word + "\"");
}

} // namespace

int runExportCommand(const BenchOptions& options, std::ostream& out) {
    // Resolved first, so an unknown word throws before the application and the scan are started.
    const GraphExportFormat format = formatOf(options.format);
    // The PNG is drawn with QPainter on a QImage, which wants a GUI application; the offscreen
    // platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps using argc and argv, so these locals are declared before the application and
    // outlive it.
    int argc = 1;
    char name[] = "lanternmoth-bench";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);

    const TimedScan scan = runTimedScan(options.folder, options.parallel, options.batch);
    printSummary(out, summarize(scan.model, scan.files));
    out << std::fixed << std::setprecision(3) << "scan seconds: " << scan.seconds << '\n';

    Stopwatch layoutClock;
    const NodePositions positions = NodeLayout::computeForceLayout(scan.model);
    out << "layout seconds: " << layoutClock.elapsedSeconds() << '\n';

    Stopwatch makeDataClock;
    const QByteArray bytes = GraphExport::makeData(format, scan.model, positions);
    out << "makeData seconds: " << makeDataClock.elapsedSeconds() << '\n';

    Stopwatch writeClock;
    // Callers must have set exportFile; it is dereferenced as it stands.
    writeFileAtomically(QString::fromStdString(options.exportFile->string()), bytes);
    out << "write seconds: " << writeClock.elapsedSeconds() << '\n' << "bytes: " << bytes.size() << '\n';
    return 0;
}

} // namespace lanternmoth::bench
