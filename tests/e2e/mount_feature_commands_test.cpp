// tolvane's mount-feature subcommands against tolvane-sim: each sends the
// dialog's commands through the plug-in's own capabilities, and a refusal is
// the plug-in's sentence.
#include "tests/e2e/tolvane_on_sim.h"

namespace tolvane::e2e {
namespace {

TEST_F(TolvaneOnSim, MountFeatureSubcommandsSendTheDialogsCommands) {
    startSim();
    const struct {
        std::vector<std::string> words;
        const char* sent;    // in the host's bytes afterwards
        const char* output;  // in the output
    } cases[] = {
        {{"altitude-limit", "10"}, ":SAL+10#", "altitude limit degrees: 10"},
        {{"meridian", "flip", "12"}, ":SMT112#", "meridian treatment:    flip"},
        {{"park-position", "90", "30"},
         ":SPA032400000#:SPH10800000#",
         "park azimuth degrees:  90.0000"},
        {{"zero", "search"}, ":MSH#", "zero position confirmed: yes"},
        {{"flats"}, ":Sa+32400000#:Sz000000000#:MSS#:ST0#", "pointing straight up: yes"},
        {{"readiness"}, ":GUT#", "verdict:                 Do Not Slew"},
        {{"--site", "51.5", "0", "push", "site"}, ":SLA+18540000#", "site sent: yes"},
    };
    for (const auto& c : cases) {
        const ChildProcess::Ending ending = tolvane(c.words);
        EXPECT_TRUE(ending.exited && ending.exitCode == 0) << c.words[0] << ": " << ending.error;
        // A search and the flats slew show their progress; nothing else is said.
        EXPECT_EQ(ending.error.find("tolvane:"), std::string::npos) << c.words[0] << ending.error;
        EXPECT_NE(hostBytes().find(c.sent), std::string::npos) << c.words[0];
        EXPECT_NE(ending.output.find(c.output), std::string::npos)
            << c.words[0] << ": " << ending.output;
    }

    const std::size_t before = hostBytes().size();
    const ChildProcess::Ending refused = tolvane({"altitude-limit", "10.5"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.error.find("not a whole number of degrees"), std::string::npos)
        << refused.error;
    EXPECT_EQ(hostBytes().size(), before) << "an argument refused sends nothing";
}

// What is shown is read from the mount, not remembered from what was sent: a
// mount that answers a change but does not carry it out still shows its own.
TEST_F(TolvaneOnSim, TheLimitAndTheMeridianShownAreTheMounts) {
    startSim({"--fault", "ignore@:SAL", "--fault", "ignore@:SMT"});
    const struct {
        std::vector<std::string> words;
        const char* output;
    } cases[] = {
        {{"altitude-limit", "10"}, "altitude limit degrees: 0\n"},
        {{"meridian", "stop", "12"}, "degrees past meridian: 5\n"},
        {{"meridian"}, "meridian treatment:    flip\n"},
    };
    for (const auto& c : cases) {
        const ChildProcess::Ending ending = tolvane(c.words);
        EXPECT_TRUE(ending.exited) << c.words[0];
        EXPECT_NE(ending.output.find(c.output), std::string::npos)
            << c.words[0] << ": " << ending.output;
    }
    // In one shell, each reading after a change asks the mount again.
    const std::size_t before = count(hostBytes(), ":GAL#");
    const auto shell = startTolvane({"shell"}, "altitude-limit 10\naltitude-limit\naltitude-limit\n")
                           ->finish(CommandEndsWithin);
    EXPECT_TRUE(shell.exited && shell.exitCode == 0) << shell.error;
    EXPECT_EQ(count(hostBytes(), ":GAL#") - before, 4u)
        << "the link's, then the change's read-back and one per reading";
}

// A search the mount took but never ran leaves the zero unconfirmed: said, exit 1.
TEST_F(TolvaneOnSim, AZeroSearchTheMountIgnoredLeavesTheZeroUnconfirmed) {
    startSim({"--fault", "ignore@:MSH#"});
    const ChildProcess::Ending search = tolvane({"zero", "search"});
    ASSERT_TRUE(search.exited);
    EXPECT_EQ(search.exitCode, 1);
    EXPECT_EQ(lastLine(search.error),
              "tolvane: the mount took the search for the zero position but was not seen to "
              "search: the zero position is not confirmed");
    EXPECT_EQ(search.output, "");
    const ChildProcess::Ending readiness = tolvane({"readiness"});
    EXPECT_NE(readiness.output.find("zero position confirmed: no"), std::string::npos)
        << readiness.output;
}

}  // namespace
}  // namespace tolvane::e2e
