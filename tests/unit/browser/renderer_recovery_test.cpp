#include "RendererRecovery.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

constexpr int kGiveUp = -1;

// Ends of one page's render process, each some time after the one before (the first after the
// page's load), with the pause the rule answers, or kGiveUp.
struct EndsCase {
    std::string name;
    std::vector<int> msAfterPreviousEnd;
    std::vector<int> answers;
};

class RendererRecoveryRule : public testing::Test {
protected:
    std::chrono::steady_clock::time_point m_now{};
    RendererRecovery m_rule{[this] { return m_now; }};

    int end(int msLater) {
        m_now += milliseconds(msLater);
        const RendererRecovery::Step step = m_rule.RenderProcessEnded();
        return step.giveUp ? kGiveUp : static_cast<int>(step.pause.count());
    }
};

class RendererRecoveryEnds : public RendererRecoveryRule, public testing::WithParamInterface<EndsCase> {};

TEST_P(RendererRecoveryEnds, AnswersEachEnd) {
    std::vector<int> answers;
    for (const int later : GetParam().msAfterPreviousEnd) {
        answers.push_back(end(later));
    }
    EXPECT_EQ(answers, GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RendererRecoveryEnds,
    testing::Values(
        // Each end soon after the reload before it.
        EndsCase{"KeepsEndingAndIsGivenUpAtTheFifth",
                 {1000, 100, 1100, 2100, 4100, 100},
                 {0, 1000, 2000, 4000, kGiveUp, kGiveUp}},
        // 30 s after the reload that followed the 1 s pause.
        EndsCase{"RanForTheStablePeriodSinceItsReload", {1000, 100, 31100, 100}, {0, 1000, 0, 1000}},
        // 31 s after the previous end, but 29.9 s after the reload that ended the pause.
        EndsCase{"StablePeriodCountsFromTheReload", {1000, 100, 30900}, {0, 1000, 2000}},
        // A page given up and reloaded by the player, ending long after.
        EndsCase{"GivenUpEndingMuchLater",
                 {1000, 100, 1100, 2100, 4100, 60000},
                 {0, 1000, 2000, 4000, kGiveUp, 0}}),
    [](const testing::TestParamInfo<EndsCase>& info) { return info.param.name; });

TEST_F(RendererRecoveryRule, APageBackAfterAGiveUpStartsAfresh) {
    for (int i = 0; i < RendererRecovery::kEndsBeforeGivingUp - 1; ++i) {
        ASSERT_NE(end(100), kGiveUp);
    }
    ASSERT_EQ(end(100), kGiveUp);
    m_rule.Reset();
    EXPECT_EQ(end(100), 0);
    EXPECT_EQ(end(100), 1000);
}

}  // namespace
