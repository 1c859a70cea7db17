// The command-line form of a fault.
#include "sim/fault_text.h"

#include <gtest/gtest.h>

namespace tolvane::sim {
namespace {

// The form is a kind, then optionally "@" with a command and "/" with a count. A command left out
// reads as empty, a count left out as -1.
TEST(FaultText, ReadsKindCommandAndCount) {
    struct Case {
        const char* text;
        FaultKind kind;
        const char* command;
        int count;
    };
    const Case cases[] = {
        {"silence", FaultKind::Silence, "", -1},
        {"late@:GLS#", FaultKind::LateReply, ":GLS#", -1},
        {"short@:GEP#/2", FaultKind::ShortReply, ":GEP#", 2},
        {"vanish@:SRA", FaultKind::PortVanish, ":SRA", -1},
        {"garbage/1", FaultKind::Garbage, "", 1},
        {"extra@:RT3#/3", FaultKind::ExtraBytes, ":RT3#", 3},
        {"ignore@:MS1#/1", FaultKind::Ignored, ":MS1#", 1},
        {"refuse@:CM#", FaultKind::Refused, ":CM#", -1},
    };
    for (const Case& c : cases) {
        const auto rule = parseFaultText(c.text);
        // This has to be fatal because the next lines dereference the rule.
        ASSERT_TRUE(rule) << c.text;
        EXPECT_EQ(rule->kind, c.kind) << c.text;
        EXPECT_EQ(rule->command, c.command) << c.text;
        EXPECT_EQ(rule->count, c.count) << c.text;
    }
}

// A command must begin with a colon, and a separator needs something valid after it. "late/-1" is
// refused although -1 is what a missing count yields.
TEST(FaultText, RefusesWhatIsNotAFault) {
    for (const char* text :
         {"", "loud", "late@", "late@GLS#", "late/", "late/x", "late/-1", "silence@:GLS#/1/2"})
        EXPECT_FALSE(parseFaultText(text)) << text;
}

}  // namespace
}  // namespace tolvane::sim
