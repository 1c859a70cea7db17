// Writes bench/RESULTS.md from the reports of one bench/run: the Google Benchmark
// JSON files and the reports of the two simulations, each figure beside its goal or floor.
// Exits 1 when a report is missing or a benchmark stopped with an error; it never
// judges a timing by its exit code.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Options {
    std::string reportFolder;
    std::string outputPath;
    std::string cores;
    std::string date;
    std::string notesPath;
    bool shortRun = false;
};

// Google Benchmark writes a statistic without a value (the variation of a counter
// that is always 0) as a bare NaN or inf, which is not JSON; read it as null.
std::string withoutNonNumbers(std::string text) {
    for (const char* word : {"-nan", "nan", "NaN", "-inf", "inf"}) {
        const std::string bare = std::string(": ") + word;
        for (std::size_t at = text.find(bare); at != std::string::npos; at = text.find(bare, at))
            text.replace(at, bare.size(), ": null");
    }
    return text;
}

class Reports {
public:
    explicit Reports(std::string folder) : folder_(std::move(folder)) {}

    const json& file(const std::string& name) {
        const auto known = loaded_.find(name);
        if (known != loaded_.end()) return known->second;
        json content;
        std::ifstream input(folder_ + "/" + name);
        if (input) {
            std::ostringstream text;
            text << input.rdbuf();
            try {
                content = json::parse(withoutNonNumbers(text.str()));
            } catch (const json::exception&) {
                content = json();
            }
        }
        if (content.is_null()) problems.push_back("no readable report " + name);
        return loaded_.emplace(name, std::move(content)).first->second;
    }

    // The median of a benchmark's repetitions, or its one run in a short run.
    const json* run(const std::string& name, const std::string& prefix,
                    const char* statistic = "median") {
        const json& report = file(name);
        if (!report.contains("benchmarks")) return nullptr;
        const json* single = nullptr;
        for (const json& entry : report["benchmarks"]) {
            if (entry.value("run_name", "").rfind(prefix, 0) != 0) continue;
            if (entry.value("error_occurred", false)) {
                problems.push_back(prefix + ": " + entry.value("error_message", "error"));
                return nullptr;
            }
            if (entry.value("run_type", "") == "aggregate") {
                if (entry.value("aggregate_name", "") == statistic) return &entry;
            } else if (single == nullptr) {
                single = &entry;
            }
        }
        if (single == nullptr) problems.push_back("no run of " + prefix + " in " + name);
        return single;
    }

    // A report of a part that was not built is not there.
    bool has(const std::string& name) const {
        return std::ifstream(folder_ + "/" + name).good();
    }

    std::vector<std::string> problems;

private:
    std::string folder_;
    std::map<std::string, json> loaded_;
};

double secondsOf(const json& run) {
    const std::string unit = run.value("time_unit", "ns");
    const double scale = unit == "ms" ? 1e-3 : unit == "us" ? 1e-6 : unit == "s" ? 1.0 : 1e-9;
    return run.value("real_time", 0.0) * scale;
}

std::string number(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    std::string ratio;
    std::string verdict;
};

class Table {
public:
    explicit Table(bool shortRun) : shortRun_(shortRun) {}

    // A figure with a goal: met when the ratio of measured to goal keeps within limit.
    void goal(std::string figure, std::string measured, std::string goal, double ratio, bool met) {
        rows_.push_back({std::move(figure), std::move(measured), std::move(goal),
                         std::isfinite(ratio) ? number(ratio, 2) : "—", verdict(met)});
    }
    // A figure beside the floor it cannot go below; a figure under it means the floor is wrong.
    void floor(std::string figure, std::string measured, std::string floor, double ratio) {
        const std::string held = shortRun_      ? "(short run)"
                                 : ratio >= 1.0 ? "floor holds"
                                                : "**below its floor**";
        rows_.push_back(
            {std::move(figure), std::move(measured), std::move(floor), number(ratio, 2), held});
    }
    void fact(std::string figure, std::string measured, std::string context) {
        rows_.push_back({std::move(figure), std::move(measured), std::move(context), "—", "—"});
    }

    std::string markdown() const {
        std::ostringstream out;
        out << "| Figure | Measured | Goal or floor | Ratio | Verdict |\n";
        out << "| --- | --- | --- | --- | --- |\n";
        for (const Row& row : rows_)
            out << "| " << row.figure << " | " << row.measured << " | " << row.goal << " | "
                << row.ratio << " | " << row.verdict << " |\n";
        return out.str();
    }

private:
    std::string verdict(bool met) const {
        if (shortRun_) return "(short run)";
        return met ? "met" : "**not met**";
    }

    bool shortRun_;
    std::vector<Row> rows_;
};

double cpuSecondsOf(const json& run) {
    const std::string unit = run.value("time_unit", "ns");
    const double scale = unit == "ms" ? 1e-3 : unit == "us" ? 1e-6 : unit == "s" ? 1.0 : 1e-9;
    return run.value("cpu_time", 0.0) * scale;
}

void cachedPolls(Reports& reports, Table& table) {
    const json* floor = reports.run("cached_polls.json", "cached/floor_mutex_and_counter/");
    if (floor == nullptr) return;
    const double floorCpuNs = cpuSecondsOf(*floor) * 1e9;
    table.fact(
        "least any guarded poll costs: stand-in mutex lock + unlock and one counter read, CPU time "
        "per call (median)",
        number(floorCpuNs, 1) + " ns (wall " + number(secondsOf(*floor) * 1e9, 1) + " ns)",
        "(baseline, same run)");
    const char* polls[][2] = {
        {"reportRaDec", "0.1 s"},
        {"reportTrackingRates", "1 s"},
        {"queryParked", "2 s"},
        {"querySlewDone", "2 s"},
    };
    constexpr double GoalRatio = 2.0;
    for (const auto& [poll, window] : polls) {
        const std::string prefix = std::string("cached/") + poll + "/";
        const json* median = reports.run("cached_polls.json", prefix);
        const json* most = reports.run("cached_polls.json", prefix, "max");
        if (median == nullptr) continue;
        const double cpuNs = cpuSecondsOf(*median) * 1e9;
        const double ratio = floorCpuNs > 0 ? cpuNs / floorCpuNs : NAN;
        const double allocations = median->value("allocations_per_call", -1.0);
        // In a short run there are no aggregates: the one run is its own maximum.
        const double exchanges = (most != nullptr ? *most : *median).value("exchanges", -1.0);
        std::string figure = std::string("`") + poll + "` from its " + window +
                             " cache, CPU time per call (median) against the baseline's";
        if (exchanges != 0.0)
            figure += " (a window expired: " + number(exchanges, 0) + " exchanges)";
        table.goal(figure,
                   number(cpuNs, 1) + " ns (wall " + number(secondsOf(*median) * 1e9, 1) + " ns)",
                   "≤ " + number(GoalRatio, 1) + " × baseline", ratio,
                   std::isfinite(ratio) && ratio <= GoalRatio && exchanges == 0.0);
        table.goal(std::string("heap allocations per cached `") + poll + "`",
                   number(allocations, 6), "0", NAN, allocations == 0.0);
    }
}

void ptyExchange(Reports& reports, Table& table) {
    constexpr double GoalRatio = 1.10;
    constexpr double GoalShareUs = 20.0;
    for (const auto& [pacing, label] :
         {std::pair{"unpaced", "simulator answering at once"},
          std::pair{"paced_115200", "replies paced at 115200 baud"}}) {
        const json* pair =
            reports.run("pty_exchange.json", std::string("exchange/") + pacing + "/");
        if (pair == nullptr) continue;
        const std::string exchange =
            std::string("`sendCommand(\":GEP#\")` over a pseudo-terminal, ") + label;
        const double ratio = pair->value("driver_over_raw", 0.0);
        table.goal(exchange + ": driver / raw round trip, median per exchange (p90 in parentheses)",
                   number(pair->value("driver_median_us", 0.0), 1) + " µs / " +
                       number(pair->value("raw_median_us", 0.0), 1) + " µs (" +
                       number(pair->value("driver_p90_us", 0.0), 1) + " / " +
                       number(pair->value("raw_p90_us", 0.0), 1) + " µs)",
                   "≤ " + number(GoalRatio, 2), ratio, ratio <= GoalRatio);
        const double shareUs = pair->value("driver_share_us", NAN);
        const std::string share =
            exchange + ": the driver's time above the raw round trip, median over pairs";
        if (std::strcmp(pacing, "paced_115200") == 0)
            table.goal(share, number(shareUs, 1) + " µs", "≤ " + number(GoalShareUs, 0) + " µs",
                       shareUs / GoalShareUs, shareUs <= GoalShareUs);
        else table.fact(share, number(shareUs, 1) + " µs", "(for information)");
    }
    if (const json* extras = reports.run("pty_exchange.json", "exchange/flush_and_drain/")) {
        table.fact(
            "the port's input flush before and drain after a write (`preWrite` + `postWrite`), per "
            "exchange",
            number(secondsOf(*extras) * 1e6, 2) + " µs",
            "(the driver's extra calls, same terminal)");
    }
}

void pollingSession(const json& report, Reports& reports, Table& table) {
    const int positionHz = report.value("position_poll_hz", 0);
    const std::string session = "(`reportRaDec` at " + std::to_string(positionHz) + " Hz)";
    if (!report.value("session_ok", false))
        reports.problems.push_back("polling load " + session + ": " +
                                   report.value("failure", std::string("failed")));
    const double seconds = report.value("session_s", 0.0);
    for (const json& poll : report.value("polls", json::array())) {
        const double shortest = poll.value("shortest_interval_s", -1.0);
        const double ceiling = poll.value("ceiling_per_s", 0.0);
        const double rate = shortest > 0 ? 1.0 / shortest : 0.0;
        const auto exchanges = static_cast<double>(poll.value("exchanges", 0L));
        table.goal(session + " `" + poll.value("poll", std::string()) + "` polled " +
                       number(static_cast<double>(poll.value("calls", 0L)), 0) + " times in " +
                       number(seconds / 60.0, 0) + " simulated min: " + number(exchanges, 0) +
                       " exchanges; fastest rate between two of them",
                   number(rate, 2) + " /s", "≤ " + number(ceiling, 1) + " /s", rate / ceiling,
                   poll.value("ceiling_kept", false));
    }
    std::string perCommand;
    const json byCommand = report.value("by_command", json::object());
    for (const auto& [command, traffic] : byCommand.items()) {
        if (!perCommand.empty()) perCommand += ", ";
        perCommand +=
            "`" + command + "` " + number(static_cast<double>(traffic.value("exchanges", 0L)), 0);
    }
    table.fact(session + " exchanges per command over the session, every cause", perCommand,
               "(count)");
    const auto ratioOf = [&](const char* actual, const char* naive) {
        return static_cast<double>(report.value(actual, 0L)) /
               static_cast<double>(report.value(naive, 1L));
    };
    table.fact(session + " polling traffic, exchanges: driver / one exchange per poll",
               number(static_cast<double>(report.value("poll_exchanges", 0L)), 0) + " / " +
                   number(static_cast<double>(report.value("naive_exchanges", 0L)), 0),
               "ratio " + number(ratioOf("poll_exchanges", "naive_exchanges"), 2));
    table.fact(session + " polling traffic, bytes on the wire: driver / one exchange per poll",
               number(static_cast<double>(report.value("poll_bytes", 0L)), 0) + " / " +
                   number(static_cast<double>(report.value("naive_bytes", 0L)), 0),
               "ratio " + number(ratioOf("poll_bytes", "naive_bytes"), 2));
}

void pollingLoad(Reports& reports, Table& table) {
    const json& report = reports.file("polling_load.json");
    if (!report.contains("sessions")) return;
    for (const json& session : report["sessions"]) pollingSession(session, reports, table);
}

void linkTime(Reports& reports, Table& table) {
    for (const auto& [baud, label] : {std::pair{"115200", "a mount at 115200"},
                                      std::pair{"9600", "a mount that answers only at 9600"}}) {
        const json* run = reports.run("link_time.json", std::string("link/openLink_") + baud + "/");
        if (run == nullptr) continue;
        const double ms = secondsOf(*run) * 1e3;
        const double floorMs = run->value("paced_floor_ms", 0.0);
        const std::string floorText =
            "floor " + number(floorMs, 2) + " ms: wire time of the " +
            number(run->value("reply_bytes", 0.0), 0) + " reply bytes" +
            (std::strcmp(baud, "9600") == 0 ? " + one 1000 ms time-out" : "");
        table.floor(std::string("`openLink` to ") + label + " (median)", number(ms, 2) + " ms",
                    floorText, ms / floorMs);
    }
}

void idleWait(Reports& reports, Table& table) {
    const json* run = reports.run("idle_wait.json", "idle/sendCommand_timeout/");
    if (run == nullptr) return;
    const double cpuMs = run->value("process_cpu_ms", -1.0);
    table.goal(
        "process CPU time while `sendCommand` waits out its 1000 ms time-out (median; the wait "
        "took " +
            number(secondsOf(*run) * 1e3, 1) + " ms)",
        number(cpuMs, 3) + " ms", "< 5 ms", cpuMs / 5.0, cpuMs >= 0 && cpuMs < 5.0);
}

void settingsLoad(Reports& reports, Table& table) {
    const json* small = reports.run("settings_load.json", "settings/load/4000/");
    const json* large = reports.run("settings_load.json", "settings/load/40000/");
    if (small == nullptr || large == nullptr) return;
    const double smallMs = secondsOf(*small) * 1e3;
    const double largeMs = secondsOf(*large) * 1e3;
    const double ratio = (largeMs / 40000.0) / (smallMs / 4000.0);
    table.goal("settings file loaded, time per key: 40,000 keys / 4,000 keys (medians " +
                   number(largeMs, 2) + " ms / " + number(smallMs, 2) + " ms)",
               number(ratio, 2), "≤ 2 (linear)", ratio / 2.0, ratio <= 2.0);
}

std::string processTimes(Reports& reports, const json& median, const std::string& prefix) {
    const json* p90 = reports.run("whole_process.json", prefix, "p90");
    return number(secondsOf(median) * 1e3, 2) + " ms (p90 " +
           number(secondsOf(p90 != nullptr ? *p90 : median) * 1e3, 2) + " ms; CPU " +
           number(median.value("cpu_ms", 0.0), 2) + " ms)";
}

void wholeProcess(Reports& reports, Table& table) {
    const json* floor = reports.run("whole_process.json", "process/bare_plugin_load/");
    if (floor == nullptr) return;
    const double floorMs = secondsOf(*floor) * 1e3;
    table.fact("a bare process that loads the plug-in and exits, spawn to exit (median)",
               processTimes(reports, *floor, "process/bare_plugin_load/"), "(floor, same run)");
    constexpr double FloorTimes = 2.0;
    struct Command {
        const char* name;
        const char* shown;
    };
    for (const Command& command :
         {Command{"help", "tolvane --help"}, Command{"info", "tolvane info"},
          Command{"status", "tolvane status"}}) {
        const std::string prefix = std::string("process/") + command.name + "/";
        const json* run = reports.run("whole_process.json", prefix);
        if (run == nullptr) continue;
        const double ms = secondsOf(*run) * 1e3;
        const double wireMs = run->value("wire_ms", 0.0);
        const double goalMs = FloorTimes * floorMs + wireMs;
        std::string goal = "≤ 2 × floor";
        if (wireMs > 0) goal += " + wire time of its exchanges (" + number(wireMs, 2) + " ms)";
        goal += " = " + number(goalMs, 2) + " ms";
        std::string figure = std::string("`") + command.shown + "`";
        if (wireMs > 0) figure += " against the simulator (paced at 115200 baud)";
        table.goal(figure + " as a whole process, spawn to exit (median)",
                   processTimes(reports, *run, prefix), goal, ms / goalMs, ms <= goalMs);
    }
    if (const json* run = reports.run("whole_process.json", "process/goto/")) {
        const json* most = reports.run("whole_process.json", "process/goto/", "max");
        const double slewSeconds = run->value("slew_s", 0.0);
        table.fact("`tolvane goto` as a whole process against a simulated slew of " +
                       number(slewSeconds, 1) + " s, spawn to exit: median and worst",
                   number(secondsOf(*run), 2) + " s / " +
                       number(secondsOf(most != nullptr ? *most : *run), 2) + " s",
                   "(for information: the slew, the driver's slew poll, the link and the process)");
    }
}

void gotoCompletion(Reports& reports, Table& table) {
    const json& report = reports.file("goto_completion.json");
    if (!report.contains("gotos")) return;
    if (!report.value("run_ok", false))
        reports.problems.push_back("goto completion: " +
                                   report.value("failure", std::string("failed")));
    table.fact("delay from the simulator's arrival to `querySlewDone` answering complete, " +
                   number(static_cast<double>(report.value("gotos", 0L)), 0) +
                   " simulated gotos polled every " + number(report.value("host_poll_s", 0.0), 1) +
                   " s: mean and worst",
               number(report.value("mean_delay_s", 0.0), 3) + " s / " +
                   number(report.value("worst_delay_s", 0.0), 3) + " s",
               "(for information: the slew poll's window is " +
                   number(report.value("slew_window_s", 0.0), 0) + " s, by design)");
}

// tolvane-alpaca with eight clients polling (bench/alpaca_load.cpp).
void alpacaLoad(Reports& reports, Table& table) {
    if (!reports.has("alpaca_load.json")) return;
    const json& report = reports.file("alpaca_load.json");
    if (report.contains("problem")) {
        reports.problems.push_back("alpaca load: " + report.value("problem", std::string()));
        return;
    }
    const json trips = report.value("round_trips", json::object());
    if (!trips.value("problem", std::string()).empty())
        reports.problems.push_back("alpaca load: " + trips.value("problem", std::string()));
    const double alpacaP50 = trips.value("alpaca_p50_us", NAN);
    const double bareP50 = trips.value("bare_p50_us", NAN);
    const double alpacaP95 = trips.value("alpaca_p95_us", NAN);
    const double bareP95 = trips.value("bare_p95_us", NAN);
    constexpr double RoundTripGoal = 2.0;
    const std::string pairs = number(static_cast<double>(trips.value("pairs", 0L)), 0);
    table.goal("`GET rightascension` from `tolvane-alpaca` (a cached member), HTTP round "
               "trip, p50: server / bare server of the same library, " +
                   pairs + " pairs (" +
                   number(static_cast<double>(trips.value("position_exchanges", 0L)), 0) +
                   " `:GEP#` on the line meanwhile)",
               number(alpacaP50, 0) + " µs / " + number(bareP50, 0) + " µs",
               "≤ " + number(RoundTripGoal, 1), alpacaP50 / bareP50,
               alpacaP50 / bareP50 <= RoundTripGoal);
    table.fact("the same, p95", number(alpacaP95, 0) + " µs / " + number(bareP95, 0) + " µs",
               "(for information) ratio " + number(alpacaP95 / bareP95, 2));

    constexpr double TrafficGoal = 1.10;
    constexpr int PositionCeiling = 10 + 1;  // the 0.1 s cache, and a slew's end read afresh
    int round = 0;
    for (const json& pair : report.value("gotos", json::array())) {
        ++round;
        const json none = pair.value("no_client", json::object());
        const json loaded = pair.value("clients", json::object());
        for (const json* side : {&none, &loaded})
            if (!side->value("ok", false))
                reports.problems.push_back("alpaca load, goto " + std::to_string(round) + ": " +
                                           side->value("problem", std::string("failed")));
        if (!none.value("ok", false) || !loaded.value("ok", false)) continue;
        const auto rate = [](const json& side) {
            return (side.value("positions", 0.0) + side.value("statuses", 0.0)) /
                   std::max(1e-9, side.value("window_s", 0.0));
        };
        const std::string goto_ = "(`tolvane-alpaca`, goto " + std::to_string(round) + ") ";
        const double traffic = rate(loaded) / rate(none);
        const double perClient = loaded.value("requests", 0.0) /
                                 std::max(1e-9, loaded.value("poll_s", 0.0)) /
                                 std::max(1, report.value("clients", 1));
        table.goal(goto_ + "`:GEP#` + `:GLS#` per second over the first " +
                       number(loaded.value("window_s", 0.0), 0) + " s of the slew, " +
                       std::to_string(report.value("clients", 0)) +
                       " clients polling `rightascension` and `slewing` at 10 Hz / no client",
                   number(rate(loaded), 2) + " /s / " + number(rate(none), 2) + " /s (each client " +
                       number(perClient, 1) + " requests/s)",
                   "≤ " + number(TrafficGoal, 2) + " × no client", traffic,
                   std::isfinite(traffic) && traffic <= TrafficGoal);
        const int busiest = loaded.value("busiest_position", 0);
        table.goal(goto_ + "most `:GEP#` in any one second, with the clients",
                   std::to_string(busiest), "≤ " + std::to_string(PositionCeiling),
                   static_cast<double>(busiest) / PositionCeiling, busiest <= PositionCeiling);
        table.fact(goto_ + "`slewtocoordinatesasync` sent until `:MS1#` on the wire, with the "
                           "clients / no client",
                   number(loaded.value("latency_ms", 0.0), 1) + " ms / " +
                       number(none.value("latency_ms", 0.0), 1) + " ms",
                   "(for information) " + std::to_string(loaded.value("commands_to_slew", 0)) +
                       " commands on the line, `:MS1#` the last");
    }
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--reports") options.reportFolder = value;
        else if (flag == "--out") options.outputPath = value;
        else if (flag == "--cores") options.cores = value;
        else if (flag == "--date") options.date = value;
        else if (flag == "--notes") options.notesPath = value;
        else if (flag == "--mode") options.shortRun = value == "short";
        else return false;
    }
    return argc % 2 == 1 && !options.reportFolder.empty() && !options.outputPath.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --reports DIR --out FILE [--cores N] [--date TEXT] [--notes FILE] "
                     "[--mode full|short]\n",
                     argv[0]);
        return 2;
    }
    Reports reports(options.reportFolder);
    Table table(options.shortRun);
    cachedPolls(reports, table);
    ptyExchange(reports, table);
    pollingLoad(reports, table);
    gotoCompletion(reports, table);
    alpacaLoad(reports, table);
    linkTime(reports, table);
    idleWait(reports, table);
    wholeProcess(reports, table);
    settingsLoad(reports, table);

    std::ofstream out(options.outputPath);
    out << "# Benchmark results\n\n";
    if (options.shortRun)
        out << "A short run: every benchmark ran once to prove that it runs; the figures mean "
               "nothing.\n\n";
    out << "Written by `bench/run` on " << options.date << ", on a machine with " << options.cores
        << " cores (nproc), from the release build.\n\n";
    const json& context = reports.file("cached_polls.json");
    if (context.contains("context") && context["context"].contains("load_avg")) {
        out << "Load average when the benchmarks began (1, 5, 15 min):";
        for (const json& load : context["context"]["load_avg"])
            out << " " << number(load.get<double>(), 2);
        out << ".\n\n";
        const json& loads = context["context"]["load_avg"];
        if (!loads.empty() && !options.cores.empty() &&
            loads[0].get<double>() > std::strtod(options.cores.c_str(), nullptr))
            out << "The machine was loaded (more runnable work than cores, other builds and tests "
                   "among it): "
                   "absolute times are slower than on a quiet machine, and each timing verdict "
                   "compares figures "
                   "measured side by side in this run.\n\n";
    }
    out << table.markdown();
    if (!reports.problems.empty()) {
        out << "\nProblems in this run:\n\n";
        for (const std::string& problem : reports.problems) out << "- " << problem << "\n";
    }
    if (!options.notesPath.empty()) {
        std::ifstream notes(options.notesPath);
        if (notes) out << "\n" << notes.rdbuf();
    }
    for (const std::string& problem : reports.problems)
        std::fprintf(stderr, "results: %s\n", problem.c_str());
    return reports.problems.empty() ? 0 : 1;
}
