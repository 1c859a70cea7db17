// Which mount a run talks to: never the simulator unless it was asked for.
#include <gtest/gtest.h>

#include "tools/tolvane/mount_choice.h"

namespace tolvane::cli {
namespace {

// One row holds what the command line and the settings file offer, then the source and port that
// must come out. The first text only labels a failure.
struct ChoiceCase {
    const char* what;
    bool portGiven;
    bool simulator;
    Subcommand subcommand;
    const char* storedPort;
    MountSource source;
    // Empty when no serial device is used, that is for the simulator and for no mount at all.
    const char* port;
};

TEST(MountChoice, FollowsTheCommandLineThenTheStoredPort) {
    const ChoiceCase cases[] = {
        {"--port wins over the stored port", true, false, Subcommand::Info, "/dev/ttyS9",
         MountSource::GivenPort, "/dev/ttyUSB0"},
        {"--sim wins over the stored port", false, true, Subcommand::Park, "/dev/ttyS9",
         MountSource::Simulator, ""},
        {"demo takes the simulator, even with a port stored", false, false, Subcommand::Demo,
         "/dev/ttyS9", MountSource::Simulator, ""},
        {"demo with --port takes the port", true, false, Subcommand::Demo, "",
         MountSource::GivenPort, "/dev/ttyUSB0"},
        {"the stored port", false, false, Subcommand::Park, "/dev/ttyS9", MountSource::StoredPort,
         "/dev/ttyS9"},
        {"nothing at all", false, false, Subcommand::Park, "", MountSource::None, ""},
    };
    for (const ChoiceCase& entry : cases) {
        LinkOptions link;
        link.portGiven = entry.portGiven;
        // The given port differs from the stored "/dev/ttyS9", so the port that comes back shows
        // which of the two won.
        link.port = entry.portGiven ? "/dev/ttyUSB0" : "";
        link.simulator = entry.simulator;
        const MountChoice choice =
            chooseMount(link, entry.subcommand, entry.storedPort, "/s.ini", "");
        EXPECT_EQ(choice.source, entry.source) << entry.what;
        EXPECT_EQ(choice.port, entry.port) << entry.what;
        // A problem is told exactly when no mount was chosen: the last row must carry a text, the
        // other five must not.
        EXPECT_EQ(choice.problem.empty(), entry.source != MountSource::None) << entry.what;
    }
}

TEST(MountChoice, WithoutAMountSaysEveryWayToGiveOne) {
    // The settings path is handed in only to be named in the sentence, so the person knows which
    // file holds "PortName".
    const MountChoice none = chooseMount(LinkOptions{}, Subcommand::Info, "", "/home/a/t.ini", "");
    for (const char* way : {"--port DEVICE", "tolvane config set port DEVICE", "\"PortName\"",
                            "/home/a/t.ini", "--sim"})
        EXPECT_NE(none.problem.find(way), std::string::npos) << way << " in " << none.problem;
}

// A damaged file lost its port: it is never taken as "no port stored" nor guessed.
TEST(MountChoice, ADamagedSettingsFileLeavesOnlyTheCommandLineToChoose) {
    // This goes in as the last argument of chooseMount, which the tests above leave empty for an
    // undamaged file.
    const std::string damage =
        "the settings file /s.ini is damaged: line 3 is longer than 198 bytes";
    LinkOptions given;
    given.portGiven = true;
    given.port = "/dev/ttyUSB0";
    // A port on the command line needs nothing from the file, so the damage does not stop the run;
    // the same holds for the simulator below.
    EXPECT_EQ(chooseMount(given, Subcommand::Park, "", "/s.ini", damage).source,
              MountSource::GivenPort);
    LinkOptions simulated;
    simulated.simulator = true;
    EXPECT_EQ(chooseMount(simulated, Subcommand::Park, "", "/s.ini", damage).source,
              MountSource::Simulator);

    // The stored port is empty here just as when none was ever saved; only the damage text makes
    // the refusal read differently.
    const MountChoice refused = chooseMount(LinkOptions{}, Subcommand::Park, "", "/s.ini", damage);
    EXPECT_EQ(refused.source, MountSource::None);
    // The damage text opens the sentence unchanged and the advice follows after a comma, so that
    // text must not end in a full stop.
    EXPECT_EQ(refused.problem, damage +
                                   ", so the port stored there is unknown: give --port DEVICE or "
                                   "--sim, or mend or remove the file");
}

}  // namespace
}  // namespace tolvane::cli
