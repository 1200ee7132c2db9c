/*
 * Checks the export of a symbol graph as SVG, PNG, JSON and DOT. The first tests build tiny models
 * by hand, pass them with node positions through `GraphExport::makeData`, and compare the SVG text
 * exactly and the PNG by its pixels. The banding test goes below that call and draws one scene in
 * several ways. The fixture tests share one scan and one layout of the sample project, made before
 * the first of them runs, and feed the exports to the decoder or to external programs. Tests that
 * need a program are skipped where it is not installed.
 */
#include "exports/GraphExport.h"
#include "exports/GraphExportFormat.h"
#include "exports/PngDrawing.h"
#include "SymbolScanner.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace lanternmoth;

namespace {

// Shorthand for one symbol and the ids it calls; a called id need not be a symbol of the model
// itself.
struct Caller {
    const char* id;
    std::vector<std::string> calls;
};

// Fills only `id` and `refsOut`, so the lines the SVG cases expect must come from the outgoing
// calls alone. Callers are keyed by id, which means the order of the list does not reach the
// model.
ProjectIR modelOf(const std::vector<Caller>& callers) {
    ProjectIR model;
    for (const Caller& caller : callers) {
        Symbol& symbol = model.symbols[caller.id];
        symbol.id = caller.id;
        symbol.refsOut.insert(caller.calls.begin(), caller.calls.end());
    }
    return model;
}

// Converted to `std::string` so that a failed comparison prints readable text.
std::string svgOf(const ProjectIR& model, const NodePositions& positions) {
    return GraphExport::makeData(GraphExportFormat::svg, model, positions).toStdString();
}

// Names the format, so data that is not a PNG gives a null image, whose size then fails the size
// checks.
QImage pngOf(const ProjectIR& model, const NodePositions& positions) {
    return QImage::fromData(GraphExport::makeData(GraphExportFormat::png, model, positions), "PNG");
}

/// 0 is black, 255 white; the dots are drawn dark grey, the lines light grey and translucent.
bool isDark(const QImage& image, QPoint pixel) { return qGray(image.pixel(pixel)) < 128; }

// Walks the size of `a` only, and a null `a` would count as no difference. Compare the sizes first
// where they could differ, as the plain white test does.
std::int64_t differingPixels(const QImage& a, const QImage& b) {
    std::int64_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Stands before the body in every case; even a model without symbols gives the full-size white
// page.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1600\" height=\"1000\" "
                           "viewBox=\"0 0 1600 1000\">\n"
                           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
const std::string footer = "</svg>";

// Coordinates are passed as text, not numbers, so the cases pin the exact digits the export
// writes, such as "800.0" rather than "800".
std::string line(const char* x1, const char* y1, const char* x2, const char* y2) {
    return std::string("<line x1=\"") + x1 + "\" y1=\"" + y1 + "\" x2=\"" + x2 + "\" y2=\"" + y2 +
           "\" stroke=\"#999\" stroke-opacity=\"0.35\" stroke-width=\"1\"/>\n";
}

// Must match the dot's markup to the byte, including the attribute order that `circleCentres` also
// depends on.
std::string circle(const char* cx, const char* cy) {
    return std::string("<circle cx=\"") + cx + "\" cy=\"" + cy +
           "\" r=\"4\" fill=\"#444\" fill-opacity=\"0.85\" stroke=\"#222\" stroke-width=\"1\"/>\n";
}

} // namespace

// Positions map to the 1600 x 1000 page at 450 pixels a unit around the centre (800, 500). For
// example (0.1, -0.2) gives 800 + 45 = 845 and 500 - 90 = 410. Lines come before circles so that
// dots cover the line ends, and both follow ascending ids, whatever order the case lists them in.
TEST(GraphExport, SvgTextIsExact) {
    struct Case {
        const char* what;
        std::vector<Caller> model;
        NodePositions positions;
        std::string body;
    } cases[] = {
        {"no symbols", {}, {}, ""},
        {"no positions", {{"a", {"b"}}, {"b", {}}}, {}, ""},
        {"origin", {{"a", {}}}, {{"a", {0, 0}}}, circle("800.0", "500.0")},
        {"y counts downwards", {{"a", {}}}, {{"a", {0.1, -0.2}}}, circle("845.0", "410.0")},
        {"half a point", {{"a", {}}}, {{"a", {0.3, 0.25}}}, circle("935.0", "612.5")},
        {"all digits of the shortest round trip", {{"a", {}}}, {{"a", {0.123, -0.3141}}},
         circle("855.35", "358.655")},
        {"targets in ascending order, nodes after edges",
         {{"c", {"b", "a"}}, {"a", {}}, {"b", {}}},
         {{"a", {0, 0}}, {"b", {0.3, 0.25}}, {"c", {0.1, -0.2}}},
         line("845.0", "410.0", "800.0", "500.0") + line("845.0", "410.0", "935.0", "612.5") +
             circle("800.0", "500.0") + circle("935.0", "612.5") + circle("845.0", "410.0")},
        {"callers in ascending order", {{"b", {"a"}}, {"a", {"b"}}}, {{"a", {0, 0}}, {"b", {0.62, -0.62}}},
         line("800.0", "500.0", "1079.0", "221.0") + line("1079.0", "221.0", "800.0", "500.0") +
             circle("800.0", "500.0") + circle("1079.0", "221.0")},
        {"no position: neither dot nor line end", {{"a", {"b", "gone"}}, {"b", {"a"}}, {"c", {"a"}}},
         {{"a", {0, 0}}, {"c", {0.3, 0.25}}},
         line("935.0", "612.5", "800.0", "500.0") + circle("800.0", "500.0") + circle("935.0", "612.5")},
        {"self call", {{"a", {"a"}}}, {{"a", {0.3, 0.25}}},
         line("935.0", "612.5", "935.0", "612.5") + circle("935.0", "612.5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svgOf(modelOf(c.model), c.positions), header + c.body + footer) << c.what;
}

// One dot away from both centre lines is enough to tell a flipped picture from a correct one.
TEST(GraphExport, PngHasTheSvgOrientation) {
    const QImage png = pngOf(modelOf({{"a", {}}}), {{"a", {0.1, -0.2}}});
    ASSERT_EQ(png.size(), QSize(1600, 1000));
    // The SVG puts this dot at cx 845, cy 410: 410 rows from the top, above the centre.
    EXPECT_TRUE(isDark(png, {845, 410}));
    // 590 is row 410 mirrored about the centre row 500, where the dot would land if y counted
    // upwards.
    EXPECT_FALSE(isDark(png, {845, 590}));
    EXPECT_EQ(png.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(GraphExport, PngOfNoSymbolsIsPlainWhite) {
    QImage white(1600, 1000, QImage::Format_RGB32);
    white.fill(Qt::white);
    // Neither a model nor positions: the export still has to give a full-size picture instead of
    // empty data.
    const QImage png = pngOf({}, {});
    ASSERT_EQ(png.size(), white.size());
    // Converted to the format of `white`, so that only the colours are compared and not how the
    // PNG was stored.
    EXPECT_EQ(differingPixels(png.convertToFormat(QImage::Format_RGB32), white), 0);
}

// Drawing in bands must not leave a trace: each pixel has to equal that of the picture drawn in
// one piece, antialiased edges included.
TEST(GraphExport, BandsDrawTheSamePictureAsOnePass) {
    // Steep, flat and long lines across every band seam, dots on the seams too.
    std::vector<std::string> ids;
    // Starting at 1000 keeps every id at four digits, so the text order is also the number order.
    for (int i = 0; i < 600; ++i)
        ids.push_back("s" + std::to_string(1000 + i));
    const NodePositions positions = NodeLayout::computeCircleLayout(ids);
    ProjectIR model;
    // Each symbol calls its neighbour and two others further round the circle, which gives lines
    // of many slopes and lengths. Symbol 0 calls 3, 1 and 300. Symbol 25 calls itself, since 25 *
    // 13 + 300 = 625 wraps to 25, so lines of zero length are covered too.
    for (std::size_t i = 0; i < ids.size(); ++i)
        model.symbols[ids[i]] = Symbol{ids[i], SymbolKind::function, {}, {},
                                       {ids[(i * 7 + 3) % ids.size()], ids[(i + 1) % ids.size()],
                                        ids[(i * 13 + 300) % ids.size()]}};
    const ExportScene scene = makeExportScene(model, positions);
    const QImage onePass = PngDrawing::draw(scene, {1, 1});
    // The {7, 3} banding cannot split 1000 rows evenly, so bands of unequal height are covered as
    // well.
    for (const PngDrawing::Banding banding : {PngDrawing::Banding{16, 4}, PngDrawing::Banding{7, 3},
                                              PngDrawing::Banding{1000, 8}, PngDrawing::defaultBanding()})
        EXPECT_EQ(differingPixels(PngDrawing::draw(scene, banding), onePass), 0)
            << banding.bands << " bands on " << banding.threads << " threads";
}

TEST(GraphExport, FormatWordsAreExactAndCaseSensitive) {
    // Wrong case, a trailing space and the empty word must all give no format; nothing is trimmed
    // or folded.
    const std::pair<const char*, std::optional<GraphExportFormat>> cases[] = {
        {"json", GraphExportFormat::json}, {"dot", GraphExportFormat::dot}, {"svg", GraphExportFormat::svg},
        {"png", GraphExportFormat::png},   {"JSON", std::nullopt},          {"SVG", std::nullopt},
        {"", std::nullopt},                {"png ", std::nullopt},
    };
    for (const auto& [word, format] : cases)
        EXPECT_EQ(GraphExportFormats::fromWord(QString::fromUtf8(word)), format) << word;
    // Each format must come back from its own word, so a format added to `all` is checked without
    // a new case here.
    for (GraphExportFormat format : GraphExportFormats::all)
        EXPECT_EQ(GraphExportFormats::fromWord(GraphExportFormats::word(format)), format);
}

/// The four exports of the bundled sample project, opened by the programs people open them with.
class SampleProjectExports : public ::testing::Test {
protected:
    // Runs once for the whole suite, since scanning and laying out the project for each test would
    // repeat the same work. The layout needs the finished model, so the scan comes first.
    static void SetUpTestSuite() {
        model_ = new ProjectIR(SymbolScanner::withDefaultPlugins().scanProject(
            LANTERNMOTH_SAMPLE_PROJECT, LanternmothConfig::defaultConfig(), 200, 4, std::nullopt));
        positions_ = new NodePositions(NodeLayout::computeForceLayout(*model_));
    }
    static void TearDownTestSuite() {
        delete positions_;
        delete model_;
    }

    // Usable only inside the suite's tests, while `model_` and `positions_` are set.
    static QByteArray exportOf(GraphExportFormat format) { return GraphExport::makeData(format, *model_, *positions_); }

    struct Run {
        int status = -1;
        QByteArray output;
        QByteArray errors;
    };
    /// Runs `program` with `input` on its standard input; an empty program means not installed.
    static std::optional<Run> runClient(const char* program, const QStringList& arguments, const QByteArray& input) {
        // Looked up first, so a program that is not installed gives no result and is not mistaken
        // for one that failed.
        const QString path = QStandardPaths::findExecutable(QString::fromUtf8(program));
        if (path.isEmpty())
            return std::nullopt;
        QProcess process;
        process.start(path, arguments);
        process.write(input);
        // Signals the end of the input. Programs that read standard input to its end would
        // otherwise wait until the timeout.
        process.closeWriteChannel();
        process.waitForFinished(120000);
        // A crash has no meaningful exit code, so it is reported as -1, which can't pass for
        // success.
        return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   process.readAllStandardOutput(), process.readAllStandardError()};
    }

    /// The centres of the SVG's circles, as pixels.
    static std::vector<QPoint> circleCentres(const QByteArray& svg) {
        // Relies on `cx` coming directly before `cy`. A negative coordinate would not match, and
        // the callers' count checks would then show a missing circle.
        static const QRegularExpression circle(QStringLiteral("<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\""));
        std::vector<QPoint> centres;
        // The cast cuts off the fraction: 612.5 becomes row 612. That stays well inside a dot of
        // radius 4, so the pixel is still dark.
        for (const QRegularExpressionMatch& match : circle.globalMatch(QString::fromUtf8(svg)))
            centres.emplace_back(static_cast<int>(match.captured(1).toDouble()),
                                 static_cast<int>(match.captured(2).toDouble()));
        return centres;
    }

    // Static because `SetUpTestSuite` is static and gtest makes a new fixture object for each
    // test.
    static inline ProjectIR* model_ = nullptr;
    static inline NodePositions* positions_ = nullptr;
};

TEST_F(SampleProjectExports, JsonDecodesToTheSameModel) {
    // An empty scan would survive the round trip trivially, so first make sure there is something
    // to compare.
    ASSERT_GT(model_->symbols.size(), 10u);
    const QByteArray json = exportOf(GraphExportFormat::json);
    // The view does not own its text; `json` has to stay alive while it is decoded.
    const ProjectIR decoded = decodeProjectIR(std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
    EXPECT_EQ(decoded.projectId, model_->projectId);
    EXPECT_EQ(decoded.lastScan, model_->lastScan);
    EXPECT_EQ(decoded.symbols, model_->symbols);
    EXPECT_EQ(decoded.diagnostics, model_->diagnostics);
}

TEST_F(SampleProjectExports, GraphvizReadsTheDotWithoutWarnings) {
    const auto run = runClient("dot", {QStringLiteral("-Tsvg")}, exportOf(GraphExportFormat::dot));
    if (!run)
        GTEST_SKIP() << "Graphviz dot is not installed";
    EXPECT_EQ(run->status, 0);
    // Graphviz can print warnings and still exit with 0, so the status alone would not show them.
    EXPECT_EQ(run->errors.toStdString(), "");
    EXPECT_TRUE(run->output.contains("<svg"));
}

TEST_F(SampleProjectExports, RsvgDrawsTheSvgWithItsCircles) {
    const QByteArray svg = exportOf(GraphExportFormat::svg);
    // Takes the SVG on standard input and returns the PNG on standard output, so no temporary
    // files are needed.
    const auto run = runClient("rsvg-convert", {QStringLiteral("--format=png")}, svg);
    if (!run)
        GTEST_SKIP() << "rsvg-convert is not installed";
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->errors.toStdString(), "");
    const QImage drawn = QImage::fromData(run->output, "PNG");
    ASSERT_EQ(drawn.size(), QSize(1600, 1000));
    const std::vector<QPoint> centres = circleCentres(svg);
    // One circle for each symbol: the layout must have given every symbol a position.
    EXPECT_EQ(centres.size(), model_->symbols.size());
    for (const QPoint& centre : centres)
        EXPECT_TRUE(isDark(drawn, centre)) << centre.x() << "," << centre.y();
}

TEST_F(SampleProjectExports, PngHasDotsWhereTheSvgHasCircles) {
    const QImage png = QImage::fromData(exportOf(GraphExportFormat::png), "PNG");
    ASSERT_EQ(png.size(), QSize(1600, 1000));
    const std::vector<QPoint> centres = circleCentres(exportOf(GraphExportFormat::svg));
    // Stops here on a wrong count; with no centres at all the loop below would pass without
    // checking a pixel.
    ASSERT_EQ(centres.size(), model_->symbols.size());
    for (const QPoint& centre : centres)
        EXPECT_TRUE(isDark(png, centre)) << centre.x() << "," << centre.y();
}
