// What the person typed, as a sentence repeats it.
#include <gtest/gtest.h>

#include "tools/tolvane/echoed_argument.h"

namespace tolvane::cli {
namespace {

TEST(EchoedArgument, EscapesWhatATerminalWouldMisreadAndCutsALongText) {
    const struct {
        std::string typed;
        std::string shown;
    } cases[] = {
        {"05h35m17s", "05h35m17s"},
        {"-5°23′28″", "-5°23′28″"},  // printable UTF-8 stays
        {"\x1b[2J", "\\x1b[2J"},
        {"a\nb\tc\x7f", "a\\x0ab\\x09c\\x7f"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},  // a C1 control, the terminal's CSI
        {"\xff\xfe", "\\xff\\xfe"},           // no UTF-8
        {std::string(61, 'x'), std::string(60, 'x') + "…"},
        {std::string(60, 'x'), std::string(60, 'x')},
        {std::string(59, 'x') + "°°", std::string(59, 'x') + "°…"},
    };
    for (const auto& c : cases) EXPECT_EQ(echoed(c.typed), c.shown) << c.shown;
    EXPECT_EQ(quotedEcho("\x1b"), "\"\\x1b\"");
    EXPECT_EQ(echoedWithin("cannot open /tmp/\x1b.log: gone; /tmp/\x1b.log", "/tmp/\x1b.log"),
              "cannot open /tmp/\\x1b.log: gone; /tmp/\\x1b.log");
}

}  // namespace
}  // namespace tolvane::cli
