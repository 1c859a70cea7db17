// Help texts broken at blanks to fit their column.
#include <gtest/gtest.h>

#include "tools/common/wrapped_help.h"

namespace tolvane {
namespace {

TEST(WrappedText, BreaksAtBlanksKeepsParagraphsAndIndentsFollowingLines) {
    EXPECT_EQ(wrappedText("one two three four", 9), "one two\nthree\nfour");
    EXPECT_EQ(wrappedText("one two three", 9, 2), "one two\n  three");
    EXPECT_EQ(wrappedText("first\nsecond line", 80), "first\nsecond line");
    // A word longer than the width stands alone rather than being cut.
    EXPECT_EQ(wrappedText("a /dev/serial/by-id/usb-long b", 10),
              "a\n/dev/serial/by-id/usb-long\nb");
}

}  // namespace
}  // namespace tolvane
