#pragma once
// How far a motion has still to go: a bar redrawn in place on a terminal, plain
// lines (at most one a second) otherwise.
#include <iosfwd>
#include <optional>
#include <string>

namespace tolvane::cli {

// A time limit as a sentence gives it: "1 minute", "2.5 minutes".
std::string minutesText(double seconds);

class ProgressDisplay {
public:
    ProgressDisplay(std::ostream& out, bool terminal, std::string action);
    ~ProgressDisplay();  // ends a bar's line

    // degreesLeft empty: the distance is not known (park, unpark).
    void show(std::optional<double> degreesLeft, double elapsedSeconds);
    void finish();

private:
    std::ostream& out_;
    bool terminal_;
    std::string action_;
    double firstDistance_ = -1.0;
    double lastLineAt_ = -1.0;
    bool barDrawn_ = false;
};

}  // namespace tolvane::cli
