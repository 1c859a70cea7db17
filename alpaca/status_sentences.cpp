/*
 * Turns the mount's numeric state codes into setup-page sentences by table lookup: each public
 * function hands its own table to one shared template, which checks the code before indexing. No
 * state is kept.
 */
#include "alpaca/status_sentences.h"

#include <iterator>

namespace tolvane::alpaca {
namespace {

// By the mount's code.
constexpr const char* SystemStates[] = {
    "Mount: stopped, away from its zero position.",
    "Mount: tracking, periodic error correction off.",
    "Mount: slewing.",
    "Mount: guiding.",
    "Mount: flipping at the meridian.",
    "Mount: tracking, periodic error correction on.",
    "Mount: parked.",
    "Mount: stopped at its zero position.",
};
// The position in the table is the code, so entries may not be moved or dropped: code 1 is the
// second line.
constexpr const char* GpsStates[] = {
    "GPS: broken or missing.",
    "GPS: working, no fix yet.",
    "GPS: working, with a fix (site and time received).",
};
constexpr const char* TimeSources[] = {
    "Clock set from: an unknown source, or none.",
    "Clock set from: a computer (serial line or Ethernet).",
    "Clock set from: the hand controller.",
    "Clock set from: the GPS.",
};

template <std::size_t N>
std::string sentence(const char* const (&sentences)[N], int code) {
    // Codes outside the table end here: gpsSentence(2) gives the last of three sentences,
    // gpsSentence(3) and gpsSentence(-1) an empty string.
    if (code < 0 || code >= static_cast<int>(std::size(sentences))) return "";
    return sentences[code];
}

}  // namespace

std::string systemStateSentence(int systemState) { return sentence(SystemStates, systemState); }
std::string gpsSentence(int gpsState) { return sentence(GpsStates, gpsState); }
std::string timeSourceSentence(int timeSource) { return sentence(TimeSources, timeSource); }

}  // namespace tolvane::alpaca
