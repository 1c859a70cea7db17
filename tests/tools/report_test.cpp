// What a subcommand prints, for people and for scripts.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/tolvane/report.h"

namespace tolvane::cli {
namespace {

// The firmware and model texts are the mount's own bytes: line noise or an odd
// firmware can put bytes in them that are not UTF-8.
TEST(Report, JsonStaysPrintableWhenAMountTextIsNotUtf8) {
    Report report;
    report.add("firmware", std::string("V1.2\xff\xfe 2026"));
    report.add("ra hours", 5.5, 6);
    std::ostringstream out;
    ASSERT_NO_THROW(report.print(out, true));
    const auto printed = nlohmann::json::parse(out.str());
    EXPECT_EQ(printed.at("firmware"), "V1.2\xef\xbf\xbd\xef\xbf\xbd 2026");
    EXPECT_DOUBLE_EQ(printed.at("ra_hours").get<double>(), 5.5);
}

// Scripts read one key style, the mount named first, and values of their own type.
TEST(Report, JsonNamesTheMountFirstAndKeepsOneKeyStyle) {
    Report report;
    report.identify("/dev/pts/3", true);
    report.add("Beyond the pole", false);
    report.add("plug-in", "/lib/libTolvane.so");
    report.add("tracking rate", "sidereal or King", "sidereal_or_king");
    report.add("firmware", "(not known)", nullptr);
    report.note("position", "02h00m00.0s +60d00m00s");
    report.data("target ra hours", 2.0);
    std::ostringstream json;
    report.print(json, true);
    EXPECT_EQ(json.str(),
              "{\"port\":\"/dev/pts/3\",\"simulated\":true,\"beyond_the_pole\":false,"
              "\"plug_in\":\"/lib/libTolvane.so\",\"tracking_rate\":\"sidereal_or_king\","
              "\"firmware\":null,\"target_ra_hours\":2.0}\n");
    std::ostringstream text;
    report.print(text, false);
    EXPECT_EQ(text.str(),
              "Beyond the pole: no\n"
              "plug-in:         /lib/libTolvane.so\n"
              "tracking rate:   sidereal or King\n"
              "firmware:        (not known)\n"
              "position:        02h00m00.0s +60d00m00s\n");
}

TEST(Report, AFailureIsOneJsonObject) {
    std::ostringstream out;
    Report::printFailure(out, "the mount is parked: unpark first", 1);
    EXPECT_EQ(out.str(), "{\"error\":\"the mount is parked: unpark first\",\"exit_code\":1}\n");
}

}  // namespace
}  // namespace tolvane::cli
