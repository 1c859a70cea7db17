/*
 * Turns a motion's remaining distance and elapsed time into text on a stream, which is held by
 * reference and must outlive the display. The first known distance becomes the full length that
 * later ones are measured against. On a terminal the line is left open between calls, so finish,
 * also run by the destructor, has to end it.
 */
#include "tools/tolvane/progress_display.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tolvane::cli {

// The singular is chosen from the formatted text: 60 gives "1 minute", 150 gives "2.5 minutes".
std::string minutesText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds / 60.0);
    return std::string(text) + (std::string(text) == "1" ? " minute" : " minutes");
}

namespace {

constexpr int BarWidth = 30;
constexpr double PlainLineEverySeconds = 1.0;

}  // namespace

ProgressDisplay::ProgressDisplay(std::ostream& out, bool terminal, std::string action)
    : out_(out), terminal_(terminal), action_(std::move(action)) {}

ProgressDisplay::~ProgressDisplay() { finish(); }

void ProgressDisplay::show(std::optional<double> degreesLeft, double elapsedSeconds) {
    char line[160];
    if (degreesLeft) {
        // Negative means no distance seen yet; the tiny floor avoids dividing by zero when the
        // motion starts on its target.
        if (firstDistance_ < 0.0) firstDistance_ = std::max(*degreesLeft, 1e-9);
        // From 40° with 10° left, done is 0.75 and 23 of 30 cells are filled. The clamp matters
        // when the distance grows past the first: a negative cell count would become a huge string
        // length.
        const double done = std::clamp(1.0 - *degreesLeft / firstDistance_, 0.0, 1.0);
        const int filled = static_cast<int>(done * BarWidth + 0.5);
        if (terminal_) {
            std::snprintf(line, sizeof line, "\r%s [%s%s] %7.2f° left  %5.0f s", action_.c_str(),
                          std::string(static_cast<std::size_t>(filled), '#').c_str(),
                          std::string(static_cast<std::size_t>(BarWidth - filled), '.').c_str(),
                          *degreesLeft, elapsedSeconds);
        } else {
            std::snprintf(line, sizeof line, "%s: %.2f° left after %.0f s\n", action_.c_str(),
                          *degreesLeft, elapsedSeconds);
        }
    } else if (terminal_) {
        std::snprintf(line, sizeof line, "\r%s: waiting for the mount  %5.0f s", action_.c_str(),
                      elapsedSeconds);
    } else {
        std::snprintf(line, sizeof line, "%s: waiting for the mount after %.0f s\n",
                      action_.c_str(), elapsedSeconds);
    }
    if (!terminal_) {
        // With calls at 0, 0.5 and 1 s, the middle one is dropped.
        if (lastLineAt_ >= 0.0 && elapsedSeconds - lastLineAt_ < PlainLineEverySeconds) return;
        lastLineAt_ = elapsedSeconds;
    }
    out_ << line << std::flush;
    barDrawn_ = terminal_;
}

void ProgressDisplay::finish() {
    // Clearing the flag keeps a second call, such as the destructor's, from adding another
    // newline.
    if (barDrawn_) out_ << "\n" << std::flush;
    barDrawn_ = false;
}

}  // namespace tolvane::cli
