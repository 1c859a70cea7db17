// The framer cuts whole commands out of whatever pieces the bytes arrive in.
#include "sim/command_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::sim {
namespace {

struct FramingCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> commands;
};

TEST(CommandFramer, CutsCommandsOutOfTheStream) {
    // Each piece is one call of feed(). In the noise case the literal is split after \xff because
    // a hex escape would otherwise take in the letters "abc" as further digits. The overlong case
    // must lose its whole command, yet still deliver the ":Q#" behind it.
    const std::vector<FramingCase> cases = {
        {"whole", {":GLS#"}, {":GLS#"}},
        {"byte by byte", {":", "G", "L", "S", "#"}, {":GLS#"}},
        {"split across writes",
         {":SRA0648", "00000#:Sd-1", "6380000#"},
         {":SRA064800000#", ":Sd-16380000#"}},
        {"several in one write", {":Q#:ST0#:GEP#"}, {":Q#", ":ST0#", ":GEP#"}},
        {"noise before and between",
         {"\x01\xff"
          "abc:GLS#zz#",
          "#:GEP#"},
         {":GLS#", ":GEP#"}},
        {"a colon starts over", {":GL:GEP#"}, {":GEP#"}},
        {"unfinished", {":GLS"}, {}},
        {"empty command", {":#"}, {":#"}},
        {"too long to be a command", {":" + std::string(70, 'A') + "#:Q#"}, {":Q#"}},
    };
    for (const FramingCase& c : cases) {
        // A new framer for each case keeps an unfinished command from leaking into the next one,
        // while feed() adds to the same list across pieces.
        CommandFramer framer;
        std::vector<std::string> got;
        for (const std::string& piece : c.pieces) framer.feed(piece, got);
        EXPECT_EQ(got, c.commands) << c.name;
    }
}

TEST(CommandFramer, ResetDropsAHalfCommand) {
    CommandFramer framer;
    std::vector<std::string> got;
    framer.feed(":GL", got);
    EXPECT_TRUE(framer.midCommand());
    framer.reset();
    // Without the reset this would complete ":GLS#". After it, "S#" has no colon before it and is
    // dropped.
    framer.feed("S#:Q#", got);
    EXPECT_EQ(got, std::vector<std::string>{":Q#"});
}

}  // namespace
}  // namespace tolvane::sim
