// How a motion's time reads in a sentence.
#include <gtest/gtest.h>

#include "tools/tolvane/progress_display.h"

namespace tolvane::cli {
namespace {

TEST(ProgressDisplay, OneMinuteIsSingular) {
    EXPECT_EQ(minutesText(60.0), "1 minute");
    EXPECT_EQ(minutesText(120.0), "2 minutes");
    EXPECT_EQ(minutesText(30.0), "0.5 minutes");
    EXPECT_EQ(minutesText(1.2), "0.02 minutes");
}

}  // namespace
}  // namespace tolvane::cli
