#include "store/BaselineComparison.h"

#include "app/AppTestSupport.h"
#include "app/HeldJobs.h"
#include "support/ModelBuilder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace lanternmoth {
namespace {

using namespace std::chrono_literals;
using testing::HeldJobs;
using testing::waitUntil;
using LevelCounts = BaselineComparison::LevelCounts;

std::shared_ptr<const ProjectIR> model(const std::vector<std::string>& ids, const std::vector<testing::Call>& calls) {
    return std::make_shared<const ProjectIR>(testing::makeModel(ids, calls));
}

/// Waits on this thread, without running the event loop, until only the caller holds `shared`:
/// every job that took it has ended and posted its outcome.
bool jobsEnded(const std::shared_ptr<const ProjectIR>& shared) {
    for (int i = 0; i < 30000 && shared.use_count() > 1; ++i)
        std::this_thread::sleep_for(1ms);
    return shared.use_count() == 1;
}

class BaselineComparisonTest : public ::testing::Test {
protected:
    // Level 1 of a's radius gains c and loses gone; b's radius gains d.
    const std::shared_ptr<const ProjectIR> baseline =
        model({"a", "b", "gone"}, {{"b", "a"}, {"gone", "a"}});
    const std::shared_ptr<const ProjectIR> current =
        model({"a", "b", "c", "d"}, {{"b", "a"}, {"c", "a"}, {"d", "b"}});
    std::vector<std::vector<LevelCounts>> counted;
    std::vector<BaselineComparison::Compared> compared;
    BaselineComparison comparison{{.loaded = {},
                                   .compared = [this](BaselineComparison::Compared c) { compared.push_back(std::move(c)); },
                                   .counted = [this](std::vector<LevelCounts> c) { counted.push_back(std::move(c)); }}};
    HeldJobs held{comparison.jobs()};
};

TEST_F(BaselineComparisonTest, TheNewestCountStandsWhicheverFinishesFirst) {
    const auto expected = BaselineComparison::levelCounts("b", *baseline, *current, 3);
    ASSERT_NE(expected, BaselineComparison::levelCounts("a", *baseline, *current, 3));

    // The older count is held before it starts; the newer one finishes first.
    held.holdNext();
    comparison.count("a", baseline, current, 3);
    ASSERT_TRUE(held.waitUntilHeld(1));
    comparison.count("b", baseline, current, 3);
    ASSERT_TRUE(waitUntil([&] { return counted.size() == 1; }));
    held.release();
    ASSERT_TRUE(jobsEnded(baseline));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counted, std::vector<std::vector<LevelCounts>>{expected});

    // The older count has finished and waits for the GUI thread when the newer one is asked.
    counted.clear();
    comparison.count("a", baseline, current, 3);
    ASSERT_TRUE(jobsEnded(baseline));
    comparison.count("b", baseline, current, 3);
    ASSERT_TRUE(jobsEnded(baseline));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counted, std::vector<std::vector<LevelCounts>>{expected});

    // A count made stale without a newer one is never handed out.
    counted.clear();
    comparison.count("a", baseline, current, 3);
    comparison.dropCount();
    ASSERT_TRUE(jobsEnded(baseline));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(counted.empty());
}

TEST_F(BaselineComparisonTest, TheNewestComparisonStandsAndEqualsTheDiff) {
    const auto other = model({"a"}, {});
    held.holdNext();
    comparison.compare(other, current);
    ASSERT_TRUE(held.waitUntilHeld(1));
    comparison.compare(baseline, current);
    ASSERT_TRUE(waitUntil([&] { return compared.size() == 1; }));
    held.release();
    ASSERT_TRUE(jobsEnded(other));
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(compared.size(), 1u);
    const BaselineComparison::Compared& got = compared.front();
    EXPECT_EQ(got.baseline, baseline);
    EXPECT_EQ(got.model, current);
    const ProjectDiffResult diff = ProjectDiff::diff(*baseline, *current);
    EXPECT_EQ(got.diff.result, diff);
    EXPECT_EQ(got.diff.addedEdges,
              (std::unordered_set<ProjectDiffResult::Edge>(diff.addedEdges.begin(), diff.addedEdges.end())));
    EXPECT_EQ(got.diff.addedEdges.size(), 2u);
}

} // namespace
} // namespace lanternmoth
