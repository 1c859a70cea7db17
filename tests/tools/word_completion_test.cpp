// What Tab offers: taken from the command line's own definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/tolvane/command_line.h"

namespace tolvane::cli {
namespace {

using Words = std::vector<std::string>;

TEST(WordCompletion, OffersWhatTheParserTakesAtEachPlace) {
    const struct {
        Words before;
        std::string prefix;
        Words expected;
    } cases[] = {
        {{}, "s", {"settings", "shell", "status", "sync"}},
        {{}, "tr", {"track"}},
        {{"track"}, "", {"custom", "king", "lunar", "off", "sidereal", "solar"}},
        {{"track"}, "s", {"sidereal", "solar"}},
        // Options of the program stand after a subcommand too.
        {{"goto"}, "--j", {"--j2000", "--json"}},
        {{}, "--p", {"--plugin", "--port", "--push-time-site"}},
        // An option's value is the caller's to complete (a file name, a device).
        {{"--port"}, "", {}},
        {{"--site", "45"}, "", {}},
        {{"--site", "45", "7"}, "in", {"info"}},
        {{"--port", "/dev/ttyUSB0", "--json"}, "pa", {"park", "park-position"}},
        // A position (RA, a Dec that starts with a minus) has nothing to offer.
        {{"goto", "05h35m", "-05d23m"}, "", {}},
        {{}, "x", {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& word : c.before) shown += word + " ";
        EXPECT_EQ(commandLineCompletions(c.before, c.prefix), c.expected)
            << shown << "|" << c.prefix;
    }
}

TEST(WordCompletion, TheShellOffersItsSubcommandsButNotTheProgramsOwn) {
    const Words top = shellLineCompletions({}, "");
    EXPECT_NE(std::find(top.begin(), top.end(), "goto"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "shell"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "demo"), top.end());
    EXPECT_EQ(shellLineCompletions({"track"}, "k"), Words{"king"});
    EXPECT_EQ(shellLineCompletions({}, "--p"), Words{});
}

}  // namespace
}  // namespace tolvane::cli
