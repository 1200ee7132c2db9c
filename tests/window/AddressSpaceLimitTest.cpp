// The program itself, its start included, under a cap on its address space as `prlimit --as`
// or `ulimit -v` sets one: it draws its window, or, below the least it needs, says so and
// leaves. Each run has a home of its own, so it is a first launch (the sample is scanned).

#include "AppTestSupport.h"
#include "support/AddressSpaceCap.h"
#include "support/AddressSpaceLimit.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using namespace testing;

/// The share of the screen that is neither pure black nor pure white: the bare root window of
/// Xvfb is a weave of the two, and a window that is never drawn stays black.
double drawnShare() {
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    qint64 drawn = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb colour = line[x] & 0xffffff;
            drawn += colour != 0 && colour != 0xffffff;
        }
    }
    return double(drawn) / double(std::max<qint64>(qint64(screen.width()) * screen.height(), 1));
}

/// The program, started with the address space capped at `cap` bytes; killed when it goes.
class CappedProgram {
public:
    explicit CappedProgram(rlim_t cap) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            environment.insert(QString::fromLatin1(variable), QString::fromStdString((home / variable).string()));
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([cap] {
            const rlimit limit{cap, cap};
            setrlimit(RLIMIT_AS, &limit);
        });
        process.start(QStringLiteral(LANTERNMOTH_PROGRAM), {});
    }
    ~CappedProgram() {
        process.kill();
        process.waitForFinished();
    }
    CappedProgram(const CappedProgram&) = delete;
    CappedProgram& operator=(const CappedProgram&) = delete;

    TempDir home;
    QProcess process;
};

class AddressSpaceLimitTest : public ::testing::TestWithParam<rlim_t> {
protected:
    void SetUp() override {
        if (!addressSpaceCapsWork()) GTEST_SKIP() << "this build's sanitizers reserve more address space than any cap";
    }
};

TEST_P(AddressSpaceLimitTest, TheProgramDrawsItsWindow) {
    CappedProgram program(GetParam());
    ASSERT_TRUE(program.process.waitForStarted());
    // Drawn means the window took most of the screen: a start that hangs shows a black window.
    EXPECT_TRUE(waitUntil([] { return drawnShare() > 0.3; }, 90s)) << drawnShare();
    EXPECT_EQ(program.process.state(), QProcess::Running) << program.process.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Caps, AddressSpaceLimitTest,
                         ::testing::Values(rlim_t(3'000'000'000), rlim_t(2'000'000'000), rlim_t(kLeastAddressSpace)));

TEST(AddressSpaceLimitBelowTheLeast, TheProgramSaysWhatItNeedsAndLeaves) {
    if (!addressSpaceCapsWork()) GTEST_SKIP() << "this build's sanitizers reserve more address space than any cap";
    CappedProgram program(kLeastAddressSpace - (1 << 20));
    ASSERT_TRUE(program.process.waitForFinished(30'000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 1);
    EXPECT_EQ(program.process.readAllStandardError().toStdString(),
              "Lanternmoth needs at least 1024 MB of address space; this process is limited to 1023 MB (ulimit -v).\n");
}

} // namespace
} // namespace lanternmoth
