// The driver's door: a message that cannot be taken whole turns Alert with
// nothing sent, and never crashes the driver; the configuration is read once.
#include <gtest/gtest.h>

#include <string>

#include "tests/indi/indi_driver_fixture.h"

namespace tolvane::indi_e2e {
namespace {

// Turns both switches On in a single message, a contradiction when the two exclude each other, as
// PARK and UNPARK do.
std::string switches(const std::string& property, const std::string& first,
                     const std::string& second) {
    return "<newSwitchVector device=\"Tolvane\" name=\"" + property + "\"><oneSwitch name=\"" +
           first + "\">On</oneSwitch><oneSwitch name=\"" + second +
           "\">On</oneSwitch></newSwitchVector>";
}

// The value goes into the XML unescaped, so it must hold no markup characters such as < or &.
std::string text(const std::string& property, const std::string& element,
                 const std::string& value) {
    return "<newTextVector device=\"Tolvane\" name=\"" + property + "\"><oneText name=\"" +
           element + "\">" + value + "</oneText></newTextVector>";
}

// Each message is well-formed XML but cannot be carried out as a whole: a time without its offset,
// a latitude without its longitude, a text of 102400 characters, or two opposite choices at once.
// They go out as raw XML so that these combinations reach the driver exactly as written.
TEST_F(IndiDriver, MalformedMessagesTurnAlertWithNothingSentAndNoCrash) {
    const std::string huge(100 * 1024, 'x');
    const struct {
        const char* property;
        std::string xml;
    } cases[] = {
        {"TIME_UTC", text("TIME_UTC", "UTC", "2026-12-21T03:00:00")},
        {"DEVICE_PORT", text("DEVICE_PORT", "PORT", huge)},
        {"ACTIVE_DEVICES", text("ACTIVE_DEVICES", "ACTIVE_GPS", huge)},
        {"GEOGRAPHIC_COORD",
         "<newNumberVector device=\"Tolvane\" name=\"GEOGRAPHIC_COORD\"><oneNumber "
         "name=\"LAT\">10</oneNumber></newNumberVector>"},
        {"TOLVANE_ZERO_POSITION", switches("TOLVANE_ZERO_POSITION", "SEARCH", "CONFIRM")},
        {"TELESCOPE_PARK", switches("TELESCOPE_PARK", "PARK", "UNPARK")},
        {"TELESCOPE_TRACK_STATE", switches("TELESCOPE_TRACK_STATE", "TRACK_ON", "TRACK_OFF")},
        {"TELESCOPE_MOTION_NS", switches("TELESCOPE_MOTION_NS", "MOTION_NORTH", "MOTION_SOUTH")},
        {"TELESCOPE_TIMED_GUIDE_NS",
         "<newNumberVector device=\"Tolvane\" name=\"TELESCOPE_TIMED_GUIDE_NS\"><oneNumber "
         "name=\"TIMED_GUIDE_N\">100</oneNumber><oneNumber "
         "name=\"TIMED_GUIDE_S\">100</oneNumber></newNumberVector>"},
    };
    // Taken once before the loop, so the last check covers the commands of all nine messages
    // together.
    const std::size_t mark = rig.mark();
    for (const auto& c : cases) {
        // The mark comes before the send, so even a very quick answer falls after it.
        const std::size_t reports = rig.reportMark();
        ASSERT_TRUE(rig.sendXml(c.xml)) << c.property;
        EXPECT_TRUE(rig.awaitReport(reports, c.property, Alert)) << c.property;
        EXPECT_TRUE(rig.await("\"Tolvane.CONNECTION.CONNECT\"==1"))
            << "the driver lives after " << c.property;
    }
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

TEST_F(IndiDriver, TheTimeAndTheTargetSayWhatTheMountTakes) {
    std::size_t mark = rig.mark();
    // Offsets are in hours. 14 is a real zone on Earth, yet it is refused here just like -12.5 and
    // 99, and no part of the time may reach the mount.
    for (const char* offset : {"14", "-12.5", "99"}) {
        const std::size_t reports = rig.reportMark();
        ASSERT_EQ(rig.set(std::string("TIME_UTC.UTC;OFFSET=2026-12-21T03:00:00;") + offset), 0);
        EXPECT_TRUE(rig.awaitReport(reports, "TIME_UTC", Alert)) << offset;
    }
    EXPECT_EQ(rig.commandsSince(mark), Commands{});

    // 24 h is 0 h.
    mark = rig.mark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=24;80"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":MS1#"));
    // Waiting for the slew command first means the target has already gone out. The size is then
    // asserted, because indexing an empty list would be undefined.
    ASSERT_GE(rig.commandsSince(mark).size(), 1u);
    EXPECT_EQ(rig.commandsSince(mark)[0], ":SRA000000000#");

    // No sync while the mount slews.
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    // The slew begun above must show as Busy before the switch to SYNC, or the refusal could be
    // tested on a mount that is not moving. The switch makes the next coordinates a sync instead
    // of a new target.
    ASSERT_EQ(rig.set("ON_COORD_SET.SYNC=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.ON_COORD_SET.SYNC\"==1"));
    // A fresh mark leaves out the commands of the slew, so the final check concerns the refused
    // sync alone.
    mark = rig.mark();
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=6;61"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "EQUATORIAL_EOD_COORD", Alert));
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

// indi_getprop asks for the properties each time, as every client does.
TEST_F(IndiDriver, AClientsGetPropertiesKeepsAPortChangedAndNotSaved) {
    // Saving first puts a configuration on disk that holds the earlier port. Were it loaded again
    // when a client asks for the properties, that port would replace the one set below.
    ASSERT_EQ(rig.set("CONFIG_PROCESS.CONFIG_SAVE=On"), 0);
    ASSERT_TRUE(rig.awaitState("CONFIG_PROCESS", Ok));
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("DEVICE_PORT.PORT=/dev/ttyTolvaneElsewhere"), 0);
    ASSERT_TRUE(rig.awaitReport(reports, "DEVICE_PORT", Ok));
    EXPECT_EQ(rig.get("DEVICE_PORT.PORT"), "/dev/ttyTolvaneElsewhere");
    // Asked a second time because the first request could itself set off a reload that only shows
    // in the next answer.
    EXPECT_EQ(rig.get("DEVICE_PORT.PORT"), "/dev/ttyTolvaneElsewhere");
}

}  // namespace
}  // namespace tolvane::indi_e2e
