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

}  // namespace
}  // namespace tolvane::cli
