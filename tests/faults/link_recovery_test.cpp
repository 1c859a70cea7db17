// The link itself, end to end: a cable pulled while idle and plugged back, and a
// mount that answers at neither speed.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/faults/fault_case.h"

namespace tolvane::faults {
namespace {

using namespace std::chrono_literals;

TEST(LinkRecovery, APulledCableFailsTheNextCallAndCloseThenOpenBringsTheLinkBack) {
    FaultCase c("unplugged-idle");
    ASSERT_TRUE(c.ready()) << c.problems();
    ASSERT_EQ(c.driver().openLink(), 0);
    c.server().vanishPort();  // stays out until restored
    FaultCase::letIntervalPass(150ms);

    double ra = -1.0, dec = -100.0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.driver().reportRaDec(ra, dec), 206);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(ra, -1.0);

    c.server().restorePort();
    ASSERT_TRUE(c.replug()) << "closeLink and openLink did not bring the link back";
    EXPECT_TRUE(c.driver().queryLinked());
    FaultCase::letIntervalPass(150ms);
    ASSERT_EQ(c.driver().reportRaDec(ra, dec), 0);
    EXPECT_NEAR(dec, c.truth().decUnits / sim::UnitsPerDegree, 0.01);
}

TEST(LinkRecovery, AMountSilentAtBothSpeedsIsNotRespondingAfterTwoTimeOuts) {
    FaultCase c("silent-both-speeds");
    ASSERT_TRUE(c.ready()) << c.problems();
    sim::FaultRule silence;
    silence.kind = sim::FaultKind::Silence;
    silence.command = ":MountInfo#";
    silence.count = 2;
    c.mount().addFault(silence);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.driver().openLink(), 203);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 2s) << "both speeds get their full time-out";
    EXPECT_LT(elapsed, 4s);
    EXPECT_FALSE(c.driver().queryLinked());
    // The rule is used up: the mount answers again, at the first speed.
    EXPECT_EQ(c.driver().openLink(), 0);
}

}  // namespace
}  // namespace tolvane::faults
