/*
 * Runs typed texts for the park position, altitude limit and meridian through mountFeatureProblem,
 * which returns an empty string when it accepts them. The same call fills in the request's parsed
 * fields. They are therefore read only after it has accepted the request.
 */
#include <gtest/gtest.h>

#include "tools/tolvane/mount_feature_request.h"

namespace tolvane::cli {
namespace {

TEST(MountFeatureRequest, ChecksWhatWouldBeSentAndShowsWhenNothingIsGiven) {
    // Several rows sit near a limit: an altitude limit may be -89 but not 90 or 10.5, and a
    // meridian angle may be 0 but not 100. A park position needs both numbers or neither, and
    // "nan" is no number here.
    const struct {
        MountFeature feature;
        const char* first;
        const char* second;
        bool accepted;
    } cases[] = {
        {MountFeature::ParkPosition, "", "", true},
        {MountFeature::ParkPosition, "90", "30", true},
        {MountFeature::ParkPosition, "90", "", false},
        {MountFeature::ParkPosition, "361", "30", false},
        {MountFeature::ParkPosition, "90", "-1", false},
        {MountFeature::ParkPosition, "nan", "30", false},
        {MountFeature::AltitudeLimit, "10", "", true},
        {MountFeature::AltitudeLimit, "-89", "", true},
        {MountFeature::AltitudeLimit, "10.5", "", false},
        {MountFeature::AltitudeLimit, "90", "", false},
        {MountFeature::Meridian, "flip", "12", true},
        {MountFeature::Meridian, "stop", "0", true},
        {MountFeature::Meridian, "sideways", "12", false},
        {MountFeature::Meridian, "flip", "", false},
        {MountFeature::Meridian, "flip", "100", false},
    };
    for (const auto& c : cases) {
        MountFeatureRequest request;
        request.feature = c.feature;
        request.firstText = c.first;
        request.secondText = c.second;
        const std::string problem = mountFeatureProblem(request);
        EXPECT_EQ(problem.empty(), c.accepted) << c.first << " " << c.second << ": " << problem;
    }
    MountFeatureRequest flip;
    flip.feature = MountFeature::Meridian;
    flip.firstText = "flip";
    flip.secondText = "12";
    // Stops the test on a refusal, since the fields below mean something only for an accepted
    // request.
    ASSERT_EQ(mountFeatureProblem(flip), "");
    EXPECT_TRUE(flip.change);
    EXPECT_EQ(flip.treatment, 1);
    EXPECT_EQ(flip.degrees, 12);
}

}  // namespace
}  // namespace tolvane::cli
