// The one table of result sentences: every code the driver or the serial port gives.
#include <gtest/gtest.h>

#include <ostream>

#include "host/serial_errors.h"
#include "tools/tolvane/result_sentences.h"

namespace tolvane::cli {
namespace {

struct SentenceCase {
    int code;
    const char* sentence;
};
// GoogleTest finds this through the namespace of SentenceCase, so it has to stay beside the
// struct. Without it a failing case would be shown as raw bytes instead of its code.
void PrintTo(const SentenceCase& sentence, std::ostream* out) { *out << sentence.code; }

class ResultSentence : public testing::TestWithParam<SentenceCase> {};

TEST_P(ResultSentence, FillsInThePortAndTheAction) {
    // The braces give the port first and the action second; both must reappear in the sentences
    // that mention them.
    EXPECT_EQ(sentenceFor(GetParam().code, {"/dev/ttyUSB0", "goto"}), GetParam().sentence);
}

// The last row is a code without a sentence of its own, so it pins the general wording that the
// test below searches for.
INSTANTIATE_TEST_SUITE_P(
    Codes, ResultSentence,
    testing::Values(
        SentenceCase{driver_result::MountNotResponding,
                     "no mount answered on /dev/ttyUSB0 at 115200 or 9600 baud"},
        SentenceCase{driver_result::LocationNotSet, "the mount's site is not set"},
        SentenceCase{driver_result::CommandFailed, "the mount refused the goto"},
        SentenceCase{driver_result::ReplyTooShort,
                     "the mount did not answer the goto in time on /dev/ttyUSB0 (its reply was "
                     "missing or cut short)"},
        SentenceCase{driver_result::NotLinked, "the mount is not linked"},
        SentenceCase{host::serial_error::NoSuchDevice,
                     "the serial device /dev/ttyUSB0 does not exist"},
        SentenceCase{host::serial_error::PermissionDenied,
                     "permission denied on /dev/ttyUSB0: join the dialout group (sudo usermod "
                     "-aG dialout $USER) and log in again"},
        SentenceCase{host::serial_error::PortVanished,
                     "the serial device /dev/ttyUSB0 went away during the goto (unplugged or "
                     "closed)"},
        SentenceCase{4242, "the goto failed with code 4242"}));

TEST(ResultSentences, CoverEveryDriverCodeAndEverySerialError) {
    // Only the general wording contains "failed with code", as 4242 shows above, so its absence
    // proves that a code has its own sentence. Port and action do not matter here.
    const int codes[] = {0, 1, 3, 4, 203, 206, 211, 212, 215, 218};
    for (int code : codes) {
        EXPECT_EQ(sentenceFor(code, {"p", "a"}).find("failed with code"), std::string::npos)
            << code;
    }
    // The bounds are written out by hand: a serial error added after 10014 is covered only once
    // this loop is widened.
    for (int code = 10001; code <= 10014; ++code) {
        // Catches a range that no longer matches the host's serial errors.
        ASSERT_TRUE(host::isSerialError(code)) << code;
        EXPECT_EQ(sentenceFor(code, {"p", "a"}).find("failed with code"), std::string::npos)
            << code;
    }
}

}  // namespace
}  // namespace tolvane::cli
