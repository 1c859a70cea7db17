// What Tab offers: taken from the command line's own definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/tolvane/command_line.h"

namespace tolvane::cli {
namespace {

using Words = std::vector<std::string>;

// The lists are compared whole and in order, so a new subcommand starting with s, or a new option
// starting with --p, must be added to its case here. Each case gives the words already finished,
// then the beginning of the word being typed; an empty prefix asks for everything that may stand
// at that place.
TEST(WordCompletion, OffersWhatTheParserTakesAtEachPlace) {
    const struct {
        Words before;
        std::string prefix;
        Words expected;
    } cases[] = {
        {{}, "s", {"settings", "shell", "status", "stop", "sync"}},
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
        // Only for the failure message: the finished words, a bar, then the prefix, as in "track
        // |s".
        std::string shown;
        for (const std::string& word : c.before) shown += word + " ";
        EXPECT_EQ(commandLineCompletions(c.before, c.prefix), c.expected)
            << shown << "|" << c.prefix;
    }
}

TEST(WordCompletion, TheShellOffersEverySubcommandButShellAndDemo) {
    // The shell's list is checked against the program's own, less two words, so a new subcommand
    // needs no change here. Erasing keeps the order of the rest, and the comparison below
    // therefore covers the order too.
    Words program = commandLineCompletions({}, "");
    program.erase(std::remove_if(program.begin(), program.end(),
                                 [](const std::string& word) {
                                     return word == "shell" || word == "demo";
                                 }),
                  program.end());
    // Without this floor two empty lists would compare equal and the test would pass with nothing
    // offered.
    EXPECT_GT(program.size(), 15u);
    EXPECT_EQ(shellLineCompletions({}, ""), program);
    EXPECT_EQ(shellLineCompletions({"track"}, "k"), Words{"king"});
    // The same prefix gives three program options in the test above; on a shell line they are not
    // offered.
    EXPECT_EQ(shellLineCompletions({}, "--p"), Words{});
}

// The expected words stand in text order, not in the order of their size or of a table: 128x comes
// before 16x and 1x because 2 sorts before 6, and 6 before x. Once the last value is given, as
// after jog n 16x, the list is empty.
TEST(WordCompletion, OffersTheWordsAValueMayBe) {
    const struct {
        Words before;
        std::string prefix;
        Words expected;
    } cases[] = {
        {{"config", "set"}, "", {"port", "push-time-site", "site"}},
        {{"config", "unset"}, "p", {"port", "push-time-site"}},
        {{"config", "set", "push-time-site"}, "", {"off", "on"}},
        {{"config", "set", "port"}, "", {}},
        {{"jog"}, "", {"e", "n", "s", "w"}},
        {{"jog", "n"}, "1", {"128x", "16x", "1x"}},
        {{"jog", "n", "16x"}, "", {}},
        {{"meridian"}, "", {"flip", "stop"}},
        {{"meridian", "flip"}, "", {}},
        {{"--daylight-saving"}, "o", {"off", "on"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& word : c.before) shown += word + " ";
        EXPECT_EQ(commandLineCompletions(c.before, c.prefix), c.expected)
            << shown << "|" << c.prefix;
    }
    EXPECT_EQ(shellLineCompletions({"jog", "e"}, "25"), Words{"256x"});
}

}  // namespace
}  // namespace tolvane::cli
