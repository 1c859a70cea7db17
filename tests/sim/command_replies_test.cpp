// Every command the mount knows, answered from the box-fresh fixture mount:
// the exact reply bytes, so also their exact length.
#include "sim/command_server.h"
#include "sim_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::sim::testing {
namespace {

struct ReplyCase {
    const char* command;
    std::optional<std::string> reply;  // empty: the mount stays silent
};

// At rest at its zero position (state 7), latitude 45.5, longitude 7.25 E, GPS 1,
// time source 2, park position at the pole, meridian flip at 5 degrees, limit 0.
const std::vector<ReplyCase> IndexReplies = {
    {":GLS#", "+0261000048780000170020#"},
    {":GEP#", "+3240000005826669200#"},  // the pole; RA = sidereal time 161.852 degrees
    {":GMT#", "105#"},
    {":GAL#", "+00#"},
    {":MountInfo#", "0120"},
    {":FW1#", "20261201MBRD#"},
    {":FW2#", "20261115HCTL#"},
    {":RT3#", "1"},
    {":SRA064800000#", "1"},
    {":Sd-16380000#", "1"},
    {":MS1#", "1"},  // the target starts where the mount points
    {":CM#", "1"},
    {":Q#", "1"},
    {":RT0#", "1"},
    {":RT1#", "1"},
    {":RT2#", "1"},
    {":RT4#", "1"},
    {":RR09635#", "1"},
    {":ST1#", "1"},
    {":ST0#", "1"},
    {":SR1#", "1"},
    {":SR7#", "1"},
    {":qD#", "1"},
    {":qR#", "1"},
    {":MP1#", "1"},
    {":MP0#", "1"},
    {":mn#", std::nullopt},
    {":ms#", std::nullopt},
    {":me#", std::nullopt},
    {":mw#", std::nullopt},
    {":Sa+32400000#", "1"},
    {":Sz000000000#", "1"},
    {":MSS#", "1"},
    {":SG+480#", "1"},
    {":SDS1#", "1"},
    {":SDS0#", "1"},
    {":SLA+16380000#", "1"},
    {":SLO-25650000#", "1"},
    {":SUT0730555200000#", "1"},
    {":SPA064800000#", "1"},
    {":SPH10800000#", "1"},
    {":MH#", "1"},
    {":MSH#", "1"},
    {":SAL+10#", "1"},
    {":SAL-05#", "1"},
    {":SMT105#", "1"},
    {":GPC#", "16380000000000000#"},
    {":GUT#", "+00000730555200000#"},
};

TEST(CommandReplies, EveryIndexCommandGetsItsExactReply) {
    for (const ReplyCase& row : IndexReplies) {
        SimRig rig;
        const int length = row.reply ? static_cast<int>(row.reply->size()) : 1;
        const Exchange got = rig.exchange(row.command, length);
        ASSERT_EQ(got.result, 0) << row.command;
        EXPECT_EQ(got.reply, row.reply.value_or("")) << row.command;
        // Nothing follows the reply.
        EXPECT_EQ(rig.mount->nextArrival(), std::nullopt) << row.command;
    }
}

TEST(CommandReplies, ReplyLengthsAreTheIndexLengths) {
    const std::vector<std::pair<const char*, std::size_t>> lengths = {
        {":GLS#", 24},      {":GEP#", 21}, {":GMT#", 4},  {":GAL#", 4},
        {":MountInfo#", 4}, {":FW1#", 13}, {":FW2#", 13}, {":GPC#", 18},
        {":GUT#", 19},      {":MS1#", 1},  {":SLA", 1},   {":mn#", 0}};
    for (const auto& [text, length] : lengths) {
        const auto& known = knownCommands();
        const auto row = std::find_if(known.begin(), known.end(),
                                      [&](const KnownCommand& c) { return c.text == text; });
        ASSERT_NE(row, known.end()) << text;
        EXPECT_EQ(row->replyLength, length) << text;
    }
}

TEST(CommandReplies, TheTableCoversEveryCommandTheServerKnows) {
    for (const KnownCommand& known : knownCommands()) {
        const bool covered =
            std::any_of(IndexReplies.begin(), IndexReplies.end(), [&](const ReplyCase& row) {
                const std::string command = row.command;
                return known.takesValue ? command.rfind(std::string(known.text), 0) == 0
                                        : command == known.text;
            });
        EXPECT_TRUE(covered) << known.text;
    }
}

// A known setter with a value the mount cannot take answers "0" and changes nothing.
TEST(CommandReplies, MalformedOrOutOfRangeSettersAnswerZero) {
    const std::vector<const char*> refused = {
        ":SLA+32400001#",      // beyond the pole
        ":SLA+1638000#",       // seven digits
        ":SLA16380000#",       // no sign
        ":SLO+64800001#",      // beyond 180 degrees
        ":SUT073055520000#",   // twelve digits
        ":SUT07305552000X0#",  // not a number
        ":SUT-730555200000#",  // before J2000
        ":SRA129600001#",      // beyond 24 hours
        ":SRA64800000#",       // eight digits
        ":Sd+32400001#",
        ":SG+900#",  // no zone is 15 hours east
        ":SG480#",
        ":SGx#",
        ":SDS2#",
        ":SPH32400001#",
        ":SPA129600001#",
        ":SAL+95#",
        ":SAL10#",
        ":SMT205#",  // treatment is 0 or 1
        ":RT5#",
        ":RR0963#",
        ":SR0#",
        ":SR8#",
        ":ST2#",
        ":MP2#",
        ":Sa+32400001#",
        ":Sz12960000#",
    };
    for (const char* command : refused) {
        SimRig rig;
        const MountState before = rig.mount->state();
        EXPECT_EQ(rig.reply(command, 1), "0") << command;
        const MountState after = rig.mount->state();
        EXPECT_EQ(after.latitudeUnits, before.latitudeUnits) << command;
        EXPECT_EQ(after.millisSinceJ2000, before.millisSinceJ2000) << command;
        EXPECT_EQ(after.utcOffset, before.utcOffset) << command;
        EXPECT_EQ(after.altitudeLimitDegrees, before.altitudeLimitDegrees) << command;
        EXPECT_EQ(after.trackingRateCode, before.trackingRateCode) << command;
    }
}

TEST(CommandReplies, UnknownCommandsGetNoReply) {
    for (const char* command :
         {":GLSX#", ":XYZ#", ":GL#", ":mx#", ":gls#", ":MS2#", ":#", ":SRA#"}) {
        SimRig rig;
        const Exchange got = rig.exchange(command, 1);
        EXPECT_EQ(got.result, 0) << command;
        // ":SRA#" has no value: the head ":SR" reads "A" and refuses it.
        if (std::string(command) == ":SRA#") EXPECT_EQ(got.reply, "0");
        else EXPECT_EQ(got.reply, "") << command;
    }
}

TEST(CommandReplies, ServerRefusesTextThatIsNotOneCommand) {
    MountModel model(fixtureOptions().mount, SimTime::zero());
    for (const char* text : {"GLS#", ":GLS", "", ":#"})
        EXPECT_EQ(answerCommand(model, text, SimTime::zero()), std::nullopt) << text;
}

}  // namespace
}  // namespace tolvane::sim::testing
