#include <gtest/gtest.h>

#include "protocol/command_heads.h"

namespace tolvane {
namespace {

// A head, or the whole command, finds its meaning; a selector digit tells
// commands of one family apart, and a head's start is not yet a head.
TEST(CommandHeads, AHeadOrItsCommandFindsItsMeaning) {
    const struct {
        const char* text;
        CommandStep step;
        bool refusedWhileParked;
    } cases[] = {
        {":MountInfo#", CommandStep::ModelQuery, false},
        {":MP1", CommandStep::Park, false},
        {":MP0#", CommandStep::Unpark, false},
        {":ST1", CommandStep::TrackingStart, true},
        {":ST0#", CommandStep::TrackingStop, false},
        {":MS1#", CommandStep::Slew, true},
        {":MSH#", CommandStep::ZeroSearch, true},
        {":SRA000000000#", CommandStep::TargetRa, false},
        {":SR3#", CommandStep::JogSpeed, false},
        {":RT4#", CommandStep::TrackingRate, false},
        {":me", CommandStep::Jog, true},
        {":qD#", CommandStep::JogEnd, false},
        {":M", CommandStep::Unknown, false},
        {":MP", CommandStep::Unknown, false},
        {":XY#", CommandStep::Unknown, false},
        {"", CommandStep::Unknown, false},
        {nullptr, CommandStep::Unknown, false},
    };
    for (const auto& c : cases) {
        const CommandMeaning meaning = commandMeaning(c.text);
        EXPECT_EQ(meaning.step, c.step) << (c.text != nullptr ? c.text : "nullptr");
        EXPECT_EQ(meaning.refusedWhileParked, c.refusedWhileParked)
            << (c.text != nullptr ? c.text : "nullptr");
    }
}

}  // namespace
}  // namespace tolvane
