/*
 * Checks that each logged text becomes exactly one line with a UTC stamp, in a file or on standard
 * error. Output is read back, split into lines and matched against one pattern, whose only group
 * is the text after the stamp. Failures come back as codes from logLine, and a file that did not
 * open also leaves a message.
 */
#include "host/stream_logger.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

namespace fs = std::filesystem;

const std::regex stampedLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (.*))");

// A closing newline adds no empty last line, and empty text gives no lines, so the size is the
// number of lines written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StreamLogger, TimeStampIsIsoUtcWithMilliseconds) {
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    // The instant before the epoch guards the rounding: -1 ms belongs to the second before, as
    // .999, which cutting towards zero would get wrong.
    const std::pair<long long, const char*> cases[] = {
        {1797806382123, "2026-12-20T22:39:42.123Z"},
        {946728000000, "2000-01-01T12:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& [unixMs, text] : cases) {
        EXPECT_EQ(text, isoUtcTimestamp(system_clock::time_point(milliseconds(unixMs))));
    }
}

TEST(StreamLogger, AppendsOneStampedLinePerCallToAFile) {
    char name[] = "/tmp/tolvane-log-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    const fs::path path = fs::path(name) / "tolvane.log";
    // This line must survive as the first one, which shows that the logger appends and does not
    // truncate.
    std::ofstream(path) << "earlier run\n";
    {
        StreamLogger logger(path.string());
        ASSERT_TRUE(logger.isOpen()) << logger.openError();
        EXPECT_EQ(0, logger.logLine("startSlewTo ERROR"));
        // Each line break turns into one space, so the text reads back as "two lines " with a
        // space at the end. The null text after it writes nothing, which leaves three lines in
        // all.
        EXPECT_EQ(0, logger.logLine("two\nlines\r"));
        EXPECT_EQ(logger_error::NullText, logger.logLine(nullptr));
    }
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    const auto lines = linesOf(text.str());
    ASSERT_EQ(3u, lines.size()) << text.str();
    EXPECT_EQ("earlier run", lines[0]);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[1], match, stampedLine)) << lines[1];
    EXPECT_EQ("startSlewTo ERROR", match[1]);
    ASSERT_TRUE(std::regex_match(lines[2], match, stampedLine)) << lines[2];
    EXPECT_EQ("two lines ", match[1]);
    fs::remove_all(name);
}

TEST(StreamLogger, WritesToStandardErrorByDefault) {
    // The logger is made before the capture starts, so its output has to go to standard error as
    // it stands at the time of the call.
    StreamLogger logger;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, logger.logLine("endOpenLoopMove ERROR"));
    const auto lines = linesOf(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(1u, lines.size());
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, stampedLine)) << lines[0];
    EXPECT_EQ("endOpenLoopMove ERROR", match[1]);
}

TEST(StreamLogger, AFileThatCannotBeOpenedIsReported) {
    // The parent folder is missing too, so opening fails; the logger still exists and answers
    // NotOpen.
    StreamLogger logger("/tmp/tolvane-no-such-folder/sub/tolvane.log");
    EXPECT_FALSE(logger.isOpen());
    EXPECT_NE(std::string::npos,
              logger.openError().find("/tmp/tolvane-no-such-folder/sub/tolvane.log"));
    EXPECT_EQ(logger_error::NotOpen, logger.logLine("startSlewTo ERROR"));
}

}  // namespace
}  // namespace tolvane::host
