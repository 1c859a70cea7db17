// demo: a short tour of the subcommands, meant for the built-in simulator.
#include <cmath>
#include <ostream>

#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

// Far enough north to stand above the horizon all night at the simulator's site (45.5° N).
constexpr double DemoDeclination = 60.0;
// Two hours of RA are 30 degrees, so the goto has some way to go even from the demo declination.
constexpr double DemoRaStepHours = 2.0;
constexpr double DemoJogSeconds = 1.0;

// The title is only shown, not parsed, so it has to be changed together with the request it
// describes.
struct DemoStep {
    std::string title;
    Request request;
};

// Copies the whole request of the run, so its link and output options hold for the step too.
Request like(const Request& run, Subcommand subcommand) {
    Request step = run;
    step.subcommand = subcommand;
    return step;
}

// The list is complete before the first step runs, so the target depends on where the mount stood
// at the start and not on what the steps do.
std::vector<DemoStep> demoSteps(const Request& run, double startRa) {
    // Wraps past 24 hours: a start at 23.5 gives 25.5, and so 1.5.
    const double targetRa = std::fmod(startRa + DemoRaStepHours, 24.0);
    const std::string target =
        rightAscensionText(targetRa) + " " + declinationText(DemoDeclination);
    std::vector<DemoStep> steps;
    steps.push_back({"info", like(run, Subcommand::Info)});
    steps.push_back({"status", like(run, Subcommand::Status)});

    Request slew = like(run, Subcommand::Goto);
    slew.ra = targetRa;
    slew.dec = DemoDeclination;
    steps.push_back({"goto " + target, slew});
    // Copied from the goto, so the sync names the very position just slewed to.
    Request sync = slew;
    sync.subcommand = Subcommand::Sync;
    steps.push_back({"sync " + target, sync});

    // Sidereal comes last, so the jog follows a return to the ordinary rate.
    const std::pair<TrackingChoice, const char*> rates[] = {
        {TrackingChoice::Lunar, "lunar"},
        {TrackingChoice::Custom, "custom 1.0 0"},
        {TrackingChoice::Sidereal, "sidereal"}};
    for (const auto& [choice, name] : rates) {
        Request track = like(run, Subcommand::Track);
        track.tracking = choice;
        track.raRate = 1.0;
        steps.push_back({std::string("track ") + name, track});
    }

    Request jog = like(run, Subcommand::Jog);
    jog.direction = 2;
    jog.jogRateText = "16x";
    jog.jogSeconds = DemoJogSeconds;
    steps.push_back({"jog e 16x 1", jog});
    steps.push_back({"park", like(run, Subcommand::Park)});
    steps.push_back({"unpark", like(run, Subcommand::Unpark)});
    steps.push_back({"status", like(run, Subcommand::Status)});
    return steps;
}

}  // namespace

// Stops at the first step that fails and names it; the later steps, park and unpark among them,
// are then not run. The report passed in stays unused, because each step prints its own.
std::string runDemo(MountSession& session, const Request& request, Report&, Console& console) {
    double startRa = 0.0;
    double startDec = 0.0;
    session.watchLine();
    const int read = session.driver().reportRaDec(startRa, startDec);
    if (read != result::Ok) return session.failure(read);

    // With --json, one JSON object a line (JSON Lines), each naming its step.
    for (DemoStep& step : demoSteps(request, startRa)) {
        // Flushed so that the heading is visible while a long step is still running.
        if (!request.json) console.out << "== tolvane " << step.title << "\n" << std::flush;
        // The jog rate name can be checked only against the driver, so this comes before the step
        // is run.
        std::string problem = driverArgumentProblem(session, step.request);
        Report report;
        if (request.json) report.add("step", step.title);
        if (problem.empty()) problem = runSubcommand(session, step.request, report, console);
        if (!problem.empty()) return "demo step \"" + step.title + "\": " + problem;
        report.print(console.out, request.json);
        console.out << std::flush;
    }
    (request.json ? console.messages : console.out)
        << "== the tour is over: linked, slewed, synced, tracked, jogged, parked and unparked\n";
    return "";
}

}  // namespace tolvane::cli
