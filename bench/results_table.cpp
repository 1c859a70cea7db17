// Writes bench/RESULTS.md from the reports of one bench/run: the Google Benchmark
// JSON files and the reports of the simulations, each figure beside its goal, its
// baseline or its floor. Exits 1 when a report is missing, a benchmark stopped with
// an error, or a judged figure is not met. A short run (what CI runs) judges only
// the figures that hold on a loaded two-core machine; the others it shows unjudged.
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

// Settings of one invocation, filled by parse. Only reportFolder and outputPath are required. The
// cores and date are kept as the text given, to be printed unchanged; main also reads cores as a
// number when it compares it with the load average.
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
    // The pattern includes the colon and space before the word, so a quoted value such as "nan"
    // keeps its text and ": nan" cannot match inside ": -nan". A counter written as ": nan,"
    // becomes ": null,", which the parser accepts and numberIn later turns back into NaN.
    for (const char* word : {"-nan", "nan", "NaN", "-inf", "inf"}) {
        const std::string bare = std::string(": ") + word;
        // The search resumes at the place just replaced. That ends, because ": null" contains none
        // of the words looked for.
        for (std::size_t at = text.find(bare); at != std::string::npos; at = text.find(bare, at))
            text.replace(at, bare.size(), ": null");
    }
    return text;
}

// Loads each report once and finds benchmark runs in it. The references and pointers it hands out
// point into loaded_; a std::map does not move its elements when others are added, so they stay
// valid while further reports are loaded, for as long as this object lives.
class Reports {
public:
    explicit Reports(std::string folder) : folder_(std::move(folder)) {}

    // required: a missing report is a problem of the run.
    const json& file(const std::string& name, bool required = true) {
        // A report that could not be read is remembered as null too, so several figures asking for
        // the same missing file add one problem, not one each. The first request for a name
        // therefore decides whether its absence counts as a problem.
        const auto known = loaded_.find(name);
        if (known != loaded_.end()) return known->second;
        json content;
        std::ifstream input(folder_ + "/" + name);
        if (input) {
            std::ostringstream text;
            // An empty file copies no text, fails to parse and so ends as null, just like a file
            // that would not open.
            text << input.rdbuf();
            try {
                content = json::parse(withoutNonNumbers(text.str()));
            } catch (const json::exception&) {
                // A broken report is treated as an absent one: the program goes on and writes the
                // figures that the other reports still give.
                content = json();
            }
        }
        // Null stands for absent, unreadable and malformed alike. Callers of an optional report
        // test for null or for a key they need; contains() answers false on null, so that test
        // needs no other guard.
        if (content.is_null() && required) problems.push_back("no readable report " + name);
        return loaded_.emplace(name, std::move(content)).first->second;
    }

    // The median of a benchmark's repetitions, or its one run in a short run.
    const json* run(const std::string& name, const std::string& prefix,
                    const char* statistic = "median", bool required = true) {
        // The file itself is required here whatever the caller passes: the required argument
        // covers only a run that is absent from a readable report.
        const json& report = file(name);
        // Indexing a const json object with a key it lacks is undefined, so the key is checked
        // first. Nothing is added to problems at this point, as file() has already recorded a
        // report it could not read.
        if (!report.contains("benchmarks")) return nullptr;
        const json* single = nullptr;
        for (const json& entry : report["benchmarks"]) {
            // rfind with position 0 is a starts-with test. Callers end their prefix with a slash,
            // without which "settings/load/400" would also match the runs of "settings/load/4000"
            // and "settings/load/40000".
            if (entry.value("run_name", "").rfind(prefix, 0) != 0) continue;
            // One failed repetition drops the whole figure: the problem is recorded, which makes
            // the program exit 1, and the caller gets null and leaves its row out.
            if (entry.value("error_occurred", false)) {
                problems.push_back(prefix + ": " + entry.value("error_message", "error"));
                return nullptr;
            }
            if (entry.value("run_type", "") == "aggregate") {
                // The wanted aggregate wins wherever it stands in the list, even after the single
                // repetitions. Other aggregates are passed over and are not used as a substitute.
                if (entry.value("aggregate_name", "") == statistic) return &entry;
            } else if (single == nullptr) {
                // The first plain repetition is the fallback when the wanted statistic was not
                // written. With one repetition, the median, the p90 and the max asked for by
                // callers all come from this same entry.
                single = &entry;
            }
        }
        if (single == nullptr && required)
            problems.push_back("no run of " + prefix + " in " + name);
        return single;
    }

    // Everything that went wrong with the run itself, as opposed to a goal missed. The functions
    // below append to it directly, and one entry is enough for exit code 1.
    std::vector<std::string> problems;

private:
    std::string folder_;
    // Keyed by the file name without the folder; a null value marks a report that was tried and
    // could not be read.
    std::map<std::string, json> loaded_;
};

// A counter's value; NaN when it is missing or written as null.
double numberIn(const json& run, const char* name) {
    // json::value() throws when the key is present but null, which is what withoutNonNumbers
    // leaves behind. Looking the key up and testing its type gives NaN for both cases, and
    // Table::goal shows a NaN ratio as a dash.
    const auto found = run.find(name);
    return found != run.end() && found->is_number() ? found->get<double>() : NAN;
}

// The wall time per iteration, brought to seconds from the unit the benchmark reported: a
// real_time of 2500 with unit "us" gives 0.0025. A missing unit counts as nanoseconds.
double secondsOf(const json& run) {
    const std::string unit = run.value("time_unit", "ns");
    const double scale = unit == "ms" ? 1e-3 : unit == "us" ? 1e-6 : unit == "s" ? 1.0 : 1e-9;
    return run.value("real_time", 0.0) * scale;
}

std::string number(double value, int digits) {
    char text[64];
    // snprintf cuts the text at 63 characters instead of overrunning the buffer. A NaN comes out
    // as the word nan, so callers that may hold one test it before judging.
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// One line of the table with its cells already formatted as Markdown text; the figures themselves
// are not kept, so a verdict has to be reached before the row is built.
struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    std::string ratio;
    std::string verdict;
};

// Which runs judge a figure: every run, or only the full one (timings that a loaded
// two-core machine could push past their goal).
enum class Judged { Always, FullRunOnly };

// Gathers rows in the order the figures are added and renders them at the end. It does not decide
// whether a goal is met: the caller passes that in, and the table only settles whether this kind
// of run may judge it.
class Table {
public:
    explicit Table(bool shortRun) : shortRun_(shortRun) {}

    // A figure with a goal: met when the ratio of measured to goal keeps within limit.
    void goal(std::string figure, std::string measured, std::string goal, double ratio, bool met,
              Judged judged = Judged::FullRunOnly) {
        // A full run judges everything; a short run only what is marked Always. An unjudged figure
        // keeps its measured value and ratio in the table but cannot affect the exit code.
        const bool judging = !shortRun_ || judged == Judged::Always;
        // This copy has to be taken before the row is built, as the next statement moves the
        // figure's text away.
        if (judging && !met) notMet.push_back(figure);
        rows_.push_back({std::move(figure), std::move(measured), std::move(goal),
                         std::isfinite(ratio) ? number(ratio, 2) : "—",
                         judging ? (met ? "met" : "**not met**") : "(full run only)"});
    }
    // A row for information: it has no ratio and no verdict, and it cannot fail the run.
    void fact(std::string figure, std::string measured, std::string context) {
        rows_.push_back({std::move(figure), std::move(measured), std::move(context), "—", "—"});
    }

    // The last row again, under label, in the summary of what a user waits for.
    void summarize(std::string label) {
        if (rows_.empty()) return;
        Row row = rows_.back();
        row.figure = std::move(label);
        summary_.push_back(std::move(row));
    }
    std::string summaryMarkdown() const {
        std::ostringstream out;
        out << "| What a user waits for | Now | Goal | Verdict |\n| --- | --- | --- | --- |\n";
        for (const Row& row : summary_)
            out << "| " << row.figure << " | " << row.measured << " | " << row.goal << " | "
                << row.verdict << " |\n";
        return out.str();
    }

    // The names of judged figures that missed their goal, in table order; main prints them to
    // stderr and exits 1 when there are any.
    std::vector<std::string> notMet;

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
    bool shortRun_;
    std::vector<Row> summary_;
    std::vector<Row> rows_;
};

// The same conversion as secondsOf, applied to the CPU time. Figures judged on CPU time use it
// because time spent waiting for a processor on a busy machine counts in the wall time but not
// here.
double cpuSecondsOf(const json& run) {
    const std::string unit = run.value("time_unit", "ns");
    const double scale = unit == "ms" ? 1e-3 : unit == "us" ? 1e-6 : unit == "s" ? 1.0 : 1e-9;
    return run.value("cpu_time", 0.0) * scale;
}

void cachedPolls(Reports& reports, Table& table) {
    const json* baseline = reports.run("cached_polls.json", "cached/baseline_mutex_and_counter/");
    // Without the baseline there is nothing to compare a poll with, so all rows of this group are
    // left out; run() has already recorded why.
    if (baseline == nullptr) return;
    // Shown for orientation only. The verdicts below rest on each poll's own over_baseline
    // counter, not on a division by this number.
    const double baselineCpuNs = cpuSecondsOf(*baseline) * 1e9;
    table.fact(
        "baseline of a guarded cached poll: stand-in mutex lock + unlock and one counter read, CPU "
        "time per call (median)",
        number(baselineCpuNs, 1) + " ns (wall " + number(secondsOf(*baseline) * 1e9, 1) + " ns)",
        "(baseline, same run: a lock-free read could beat it)");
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
        // The maximum over the repetitions is wanted for the exchange count: if the cache expired
        // in one repetition out of many, the median would still be 0 and hide it.
        const json* most = reports.run("cached_polls.json", prefix, "max");
        if (median == nullptr) continue;
        const double cpuNs = cpuSecondsOf(*median) * 1e9;
        // Measured in rounds that alternate with the baseline's, median over the repetitions.
        const double ratio = numberIn(*median, "over_baseline");
        // The default of -1 cannot equal the required 0, so a report that lacks this counter, or
        // the exchanges one, fails the figure instead of passing it.
        const double allocations = median->value("allocations_per_call", -1.0);
        const double exchanges = (most != nullptr ? *most : *median).value("exchanges", -1.0);
        std::string figure = std::string("`") + poll + "` from its " + window +
                             " cache, CPU time per call (median), and over the baseline's in "
                             "rounds that alternate with it";
        // An exchange means that the poll went to the wire at least once, so its timing is no
        // longer that of a cached answer. The row says so and the condition below refuses to call
        // it met, however good the ratio.
        if (exchanges != 0.0)
            figure += " (a window expired: " + number(exchanges, 0) + " exchanges)";
        table.goal(figure,
                   number(cpuNs, 1) + " ns (wall " + number(secondsOf(*median) * 1e9, 1) + " ns)",
                   "≤ " + number(GoalRatio, 1) + " × baseline", ratio,
                   std::isfinite(ratio) && ratio <= GoalRatio && exchanges == 0.0, Judged::Always);
        // The goal is 0, so no ratio can be formed and NAN prints a dash. Six decimals keep a rare
        // allocation visible: one in a million calls shows as 0.000001.
        table.goal(std::string("heap allocations per cached `") + poll + "`",
                   number(allocations, 6), "0", NAN, allocations == 0.0, Judged::Always);
    }
}

// Shows the driver's round trip beside the raw client's for both pacings. The ratio is the one the
// benchmark recorded, not the quotient of the two medians printed next to it, so dividing those by
// hand may give a slightly different number.
void ptyExchange(Reports& reports, Table& table) {
    constexpr double GoalRatio = 1.10;
    for (const auto& [pacing, label] :
         {std::pair{"unpaced", "simulator answering at once"},
          std::pair{"paced_115200", "replies paced at 115200 baud"}}) {
        const json* pair =
            reports.run("pty_exchange.json", std::string("exchange/") + pacing + "/");
        if (pair == nullptr) continue;
        // Only the unpaced pair is judged in a short run; the paced one waits for a full run.
        const bool unpaced = std::strcmp(pacing, "unpaced") == 0;
        const std::string exchange =
            std::string("`sendCommand(\":GEP#\")` over a pseudo-terminal, ") + label;
        const double ratio = pair->value("driver_over_raw", 0.0);
        table.goal(exchange + ": driver / raw round trip (baseline), median per exchange (p90 in "
                              "parentheses)",
                   number(pair->value("driver_median_us", 0.0), 1) + " µs / " +
                       number(pair->value("raw_median_us", 0.0), 1) + " µs (" +
                       number(pair->value("driver_p90_us", 0.0), 1) + " / " +
                       number(pair->value("raw_p90_us", 0.0), 1) + " µs)",
                   "≤ " + number(GoalRatio, 2) + " × baseline", ratio, ratio <= GoalRatio,
                   unpaced ? Judged::Always : Judged::FullRunOnly);
        // The unpaced ratio judges the driver's overhead; its share of a paced exchange,
        // a few microseconds under 2 ms of wire time, is too noisy a median to judge.
        table.fact(exchange + ": the driver's time above the raw round trip, median over pairs",
                   number(numberIn(*pair, "driver_share_us"), 1) + " µs", "(for information)");
    }
    // This run is required like the others: when it is absent the row is left out and a problem is
    // recorded.
    if (const json* extras = reports.run("pty_exchange.json", "exchange/flush_and_drain/")) {
        table.fact(
            "the port's input flush before and drain after a write (`preWrite` + `postWrite`), per "
            "exchange",
            number(secondsOf(*extras) * 1e6, 2) + " µs",
            "(the driver's extra calls, same terminal)");
    }
}

// Adds the rows of one simulated session: one judged row per kind of poll, then the exchanges per
// command and the savings against a host whose every poll went to the wire.
void pollingSession(const json& report, Reports& reports, Table& table) {
    const int positionHz = report.value("position_poll_hz", 0);
    const std::string session = "(`reportRaDec` at " + std::to_string(positionHz) + " Hz)";
    // A failed session is recorded as a problem, yet its rows are still written, so that the
    // figures it did reach can be read beside the failure.
    if (!report.value("session_ok", false))
        reports.problems.push_back("polling load " + session + ": " +
                                   report.value("failure", std::string("failed")));
    const double seconds = report.value("session_s", 0.0);
    for (const json& poll : report.value("polls", json::array())) {
        const double shortest = poll.value("shortest_interval_s", -1.0);
        const double ceiling = poll.value("ceiling_per_s", 0.0);
        // The shortest gap between two exchanges gives the highest rate reached: 0.5 s becomes 2
        // per second. With no interval recorded the rate is 0, which also avoids dividing by the
        // -1 default.
        const double rate = shortest > 0 ? 1.0 / shortest : 0.0;
        const auto exchanges = static_cast<double>(poll.value("exchanges", 0L));
        const long extras = poll.value("extra_reads", 0L);
        const long extrasAllowed = poll.value("extra_reads_allowed", 0L);
        std::string goal = "≤ " + number(ceiling, 1) + " /s";
        // The allowance for extra reads appears in the goal, and their count in the measured cell,
        // only when the session permits some; otherwise the ceiling stands alone.
        if (extrasAllowed > 0)
            goal += " + " + std::to_string(extrasAllowed) + " extra read (one per goto)";
        std::string measured = number(rate, 2) + " /s";
        if (extrasAllowed > 0) measured += " + " + std::to_string(extras) + " extra";
        // The verdict is ceiling_kept as the simulation reported it. The ratio of rate to ceiling
        // is printed beside it but decides nothing here.
        table.goal(session + " `" + poll.value("poll", std::string()) + "` polled " +
                       number(static_cast<double>(poll.value("calls", 0L)), 0) + " times in " +
                       number(seconds / 60.0, 0) + " simulated min: " + number(exchanges, 0) +
                       " exchanges; fastest rate between two of them",
                   measured, goal, rate / ceiling, poll.value("ceiling_kept", false),
                   Judged::Always);
    }
    std::string perCommand;
    // The object needs a name of its own: items() only refers to it, and a temporary returned by
    // value() would be destroyed before the loop body ran.
    const json byCommand = report.value("by_command", json::object());
    for (const auto& [command, traffic] : byCommand.items()) {
        if (!perCommand.empty()) perCommand += ", ";
        perCommand +=
            "`" + command + "` " + number(static_cast<double>(traffic.value("exchanges", 0L)), 0);
    }
    table.fact(session + " exchanges per command over the session, every cause", perCommand,
               "(count)");
    // Both counts are whole numbers and are converted before the division, which would otherwise
    // cut the result down to an integer. For example, 300 driver exchanges against 1200 naive ones
    // give 0.25.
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
    // Also covers the unreadable report, which is null and contains no key; file() has recorded
    // that problem.
    if (!report.contains("sessions")) return;
    for (const json& session : report["sessions"]) pollingSession(session, reports, table);
}

void linkTime(Reports& reports, Table& table) {
    // The goal's text below spells out the factor 1.5 by hand, so the two must be changed
    // together.
    constexpr double GoalTimes = 1.5;
    for (const auto& [baud, label] : {std::pair{"115200", "a mount at 115200"},
                                      std::pair{"9600", "a mount that answers only at 9600"}}) {
        const json* run = reports.run("link_time.json", std::string("link/openLink_") + baud + "/");
        if (run == nullptr) continue;
        const bool slowLine = std::strcmp(baud, "9600") == 0;
        const double ms = run->value("driver_median_ms", 0.0);
        const double rawMs = run->value("raw_median_ms", 0.0);
        const double wireMs = run->value("wire_ms", 0.0) + run->value("simulator_delay_ms", 0.0);
        // The goal grows with the bytes that the link really exchanged: 40 ms of wire time allows
        // 60 ms. When the report holds no wire time the goal is 0, which shows a dash for the
        // ratio and counts as not met.
        const double goalMs = GoalTimes * wireMs;
        table.goal(std::string("`openLink` to ") + label +
                       ", once it linked there before (median), beside a raw client making the "
                       "same exchanges on the same terminal",
                   number(ms, 2) + " ms (raw client " + number(rawMs, 2) + " ms)",
                   "≤ 1.5 × wire time of its " + number(run->value("wire_bytes", 0.0), 0) +
                       " bytes both ways (" + number(wireMs, 2) +
                       " ms; the simulator adds no delay) = " + number(goalMs, 2) + " ms",
                   goalMs > 0 ? ms / goalMs : NAN, goalMs > 0 && ms <= goalMs,
                   slowLine ? Judged::Always : Judged::FullRunOnly);
        // The summary line must come before the fact that follows, because summarize copies the
        // last row and would otherwise pick up the first-link time.
        if (slowLine) {
            table.summarize("link to a mount that answers only at 9600, after one link (every "
                            "`tolvane` run, every INDI connect)");
            table.fact("the first link ever to a mount that answers only at 9600, before its "
                       "speed is stored",
                       number(run->value("first_link_ms", 0.0), 2) + " ms",
                       "(for information: one 1000 ms time-out at 115200 by design)");
        }
    }
}

void idleWait(Reports& reports, Table& table) {
    const json* run = reports.run("idle_wait.json", "idle/sendCommand_timeout/");
    if (run == nullptr) return;
    // The default of -1 marks a missing figure; the lower bound in the condition keeps it from
    // passing as a very small CPU time.
    const double cpuMs = run->value("process_cpu_ms", -1.0);
    table.goal(
        "process CPU time while `sendCommand` waits out its 1000 ms time-out (median; the wait "
        "took " +
            number(secondsOf(*run) * 1e3, 1) + " ms)",
        number(cpuMs, 3) + " ms", "< 5 ms", cpuMs / 5.0, cpuMs >= 0 && cpuMs < 5.0);
}

void settingsLoad(Reports& reports, Table& table) {
    // Gives the CPU milliseconds of loading a file with that many keys, or NaN when the run is
    // absent, so the three results can be checked together afterwards.
    const auto cpuMs = [&](int keys) {
        const json* run =
            reports.run("settings_load.json", "settings/load/" + std::to_string(keys) + "/");
        return run != nullptr ? cpuSecondsOf(*run) * 1e3 : NAN;
    };
    // All three sizes are looked up before any check, so each one that is missing gets its own
    // entry in problems.
    const double tiny = cpuMs(400), small = cpuMs(4000), large = cpuMs(40000);
    if (!std::isfinite(tiny) || !std::isfinite(small) || !std::isfinite(large)) return;
    constexpr double GoalRatio = 1.3;
    // Both files' memory fits the processor's caches: the ratio is the loader's own.
    const double ratio = (small / 4000.0) / (tiny / 400.0);
    table.goal("settings file loaded, CPU time per key: 4,000 keys / 400 keys (medians " +
                   number(small, 2) + " ms / " + number(tiny, 3) + " ms)",
               number(ratio, 2), "≤ 1.3 (linear)", ratio / GoalRatio, ratio <= GoalRatio);
    table.fact("the same, 40,000 keys / 4,000 keys (median " + number(large, 2) + " ms)",
               number((large / 40000.0) / (small / 4000.0), 2),
               "(for information: ten times the memory, out of the processor's caches)");
}

// Formats the measured cell shared by the process rows: median wall time, p90 and CPU time. If no
// p90 entry can be had, the median stands in for it, so the cell is still complete.
std::string processTimes(Reports& reports, const json& median, const std::string& prefix) {
    const json* p90 = reports.run("whole_process.json", prefix, "p90");
    return number(secondsOf(median) * 1e3, 2) + " ms (p90 " +
           number(secondsOf(p90 != nullptr ? *p90 : median) * 1e3, 2) + " ms; CPU " +
           number(median.value("cpu_ms", 0.0), 2) + " ms)";
}

void wholeProcess(Reports& reports, Table& table) {
    const json* bare = reports.run("whole_process.json", "process/bare_process/");
    // Each goal of this group is built on the bare process or on figures derived from it, so
    // without that run the group is left out.
    if (bare == nullptr) return;
    const double bareCpuMs = bare->value("cpu_ms", 0.0);
    const double bareMs = secondsOf(*bare) * 1e3;
    table.fact("a bare process that loads nothing and exits, spawn to exit (median)",
               processTimes(reports, *bare, "process/bare_process/"), "(baseline, same run)");
    constexpr double HelpTimes = 6.0;
    if (const json* help = reports.run("whole_process.json", "process/help/")) {
        // CPU time: the process's own work, which a loaded machine's waits do not swell.
        const double cpuMs = help->value("cpu_ms", 0.0);
        // The goal moves with the machine: a bare process that takes 0.8 ms of CPU allows 4.8 ms.
        // A recorded CPU time of 0 leaves no usable goal, and the figure then counts as not met.
        const double goalMs = HelpTimes * bareCpuMs;
        table.goal("`tolvane --help` as a whole process, spawn to exit (median), its CPU time "
                   "against the baseline's",
                   processTimes(reports, *help, "process/help/"),
                   "CPU ≤ 6 × baseline's = " + number(goalMs, 2) + " ms",
                   goalMs > 0 ? cpuMs / goalMs : NAN, goalMs > 0 && cpuMs <= goalMs,
                   Judged::Always);
    }
    // Looked up again because the pointer above exists only inside its if. Both runs are needed
    // for the start allowance of the subcommands below, so the rest of the group is dropped when
    // either is absent.
    const json* help = reports.run("whole_process.json", "process/help/");
    const json* pluginHost = reports.run("whole_process.json", "process/bare_plugin_load/");
    if (help == nullptr || pluginHost == nullptr) return;
    // Two measured medians are subtracted, and noise can put the plug-in host below the bare
    // process. The floor of 0 keeps such a result from shrinking the goals.
    const double pluginLoadMs = std::max(0.0, secondsOf(*pluginHost) * 1e3 - bareMs);
    // A subcommand's start: tolvane's own (what --help takes) and the plug-in's load.
    const double startMs = secondsOf(*help) * 1e3 + pluginLoadMs;
    table.fact("a bare process that loads the plug-in and exits, spawn to exit (median)",
               processTimes(reports, *pluginHost, "process/bare_plugin_load/"),
               "(baseline, same run: the plug-in's load is " + number(pluginLoadMs, 2) +
                   " ms above the bare process)");
    constexpr double RawTimes = 1.5;
    for (const char* command : {"info", "status"}) {
        const std::string prefix = std::string("process/") + command + "/";
        const json* run = reports.run("whole_process.json", prefix);
        if (run == nullptr) continue;
        const double ms = secondsOf(*run) * 1e3;
        const double rawMs = run->value("raw_median_ms", 0.0);
        // Start-up is added once, outside the factor, so that the 1.5 applies only to time on the
        // line. A raw client at 40 ms and a start of 12 ms give 1.5 × 40 + 12 = 72 ms.
        const double goalMs = RawTimes * rawMs + startMs;
        table.goal(std::string("`tolvane ") + command +
                       "` against the simulator (paced at 115200 baud) as a whole process, spawn "
                       "to exit (median), beside a raw client replaying its " +
                       number(run->value("exchanges", 0.0), 0) + " exchanges (" +
                       number(run->value("wire_bytes", 0.0), 0) + " bytes) on the same terminal",
                   processTimes(reports, *run, prefix) + "; raw client " + number(rawMs, 2) + " ms",
                   "≤ 1.5 × raw client + process start (`--help` and the plug-in's load, " +
                       number(startMs, 2) + " ms) = " + number(goalMs, 2) + " ms",
                   ms / goalMs, ms <= goalMs);
        table.summarize(std::string("`tolvane ") + command + "` as a whole process");
    }
    // Not required: a report without this run just lacks the row, and no problem is recorded.
    if (const json* run = reports.run("whole_process.json", "process/goto/", "median", false)) {
        // The worst case comes from the max aggregate; without one it falls back to the first
        // repetition or, failing that, to the median.
        const json* most = reports.run("whole_process.json", "process/goto/", "max", false);
        const double slewSeconds = run->value("slew_s", 0.0);
        table.fact("`tolvane goto` as a whole process against a simulated slew of " +
                       number(slewSeconds, 1) + " s, spawn to exit: median and worst",
                   number(secondsOf(*run), 2) + " s / " +
                       number(secondsOf(most != nullptr ? *most : *run), 2) + " s",
                   "(for information: the slew, the end heard, the link and the process)");
    }
}

void gotoCompletion(Reports& reports, Table& table) {
    const json& report = reports.file("goto_completion.json");
    if (!report.contains("gotos")) return;
    // As with the polling sessions, a failed run is recorded as a problem and its delays are still
    // shown.
    if (!report.value("run_ok", false))
        reports.problems.push_back("goto completion: " +
                                   report.value("failure", std::string("failed")));
    const double mean = report.value("mean_delay_s", 0.0);
    const double worst = report.value("worst_delay_s", 0.0);
    const std::string gotos = number(static_cast<double>(report.value("gotos", 0L)), 0) +
                              " simulated gotos, `reportRaDec` polled every " +
                              number(report.value("position_poll_s", 0.0), 1) +
                              " s and `querySlewDone` every " +
                              number(report.value("host_poll_s", 0.0), 1) + " s";
    // The ratio column gives the share of the allowance used: a mean delay of 0.15 s shows 0.50.
    // Simulated time makes this independent of the machine's load, so short runs judge it too.
    table.goal("delay from the simulator's arrival to `querySlewDone` answering complete, mean of " +
                   gotos,
               number(mean, 3) + " s", "≤ 0.3 s", mean / 0.3, mean <= 0.3, Judged::Always);
    table.summarize("a finished goto heard by the host, mean of 25 simulated gotos");
    table.goal("the same delay, worst of the " + gotos, number(worst, 3) + " s", "≤ 0.6 s",
               worst / 0.6, worst <= 0.6, Judged::Always);
    table.summarize("the same, worst");
}

// Each host's goto end, heard after the mount's arrival, beside the host's own poll period.
void gotoEndHeard(Reports& reports, Table& table) {
    const json& report = reports.file("goto_end_heard.json");
    if (!report.contains("hosts")) return;
    const std::string gotos =
        number(static_cast<double>(report.value("gotos", 0L)), 0) + " gotos of many lengths";
    for (const json& host : report["hosts"]) {
        const std::string name = host.value("host", std::string());
        // A host may report a problem and still have timings, so this does not skip the host; the
        // next check does that when there is no mean to show.
        if (host.contains("problem"))
            reports.problems.push_back("goto end heard, " + name + ": " +
                                       host.value("problem", std::string()));
        if (!host.contains("mean_ms")) continue;
        const double poll = host.value("poll_ms", 0.0);
        const double mean = host.value("mean_ms", 0.0);
        const double worst = host.value("worst_ms", 0.0);
        // The names must match the report's text exactly, and a name other than the first two is
        // described as Alpaca.
        const std::string what = name == "tolvane goto" ? "`tolvane goto` exits"
                                 : name == "INDI"       ? "INDI's `EQUATORIAL_EOD_COORD` leaves Busy"
                                                        : "Alpaca's `Slewing` turns false";
        const std::string beside = " (its poll every " + number(poll, 0) + " ms)";
        // The allowance follows the host's own poll period: a poll of 500 ms allows a mean of 600
        // ms and a worst case of 1000 ms. These are real timings, so both rows keep the default
        // and are judged in full runs only.
        table.goal("from the simulator's arrival until " + what + beside + ", mean of " + gotos,
                   number(mean, 0) + " ms", "≤ 1.2 × poll = " + number(1.2 * poll, 0) + " ms",
                   mean / (1.2 * poll), mean <= 1.2 * poll);
        table.summarize("a goto's end heard: " + what + beside + ", mean");
        table.goal("the same, worst", number(worst, 0) + " ms",
                   "≤ 2 × poll = " + number(2.0 * poll, 0) + " ms", worst / (2.0 * poll),
                   worst <= 2.0 * poll);
        table.summarize("the same, worst");
    }
}

// Exchanges per operation against the distinct commands it needs: each one once.
void exchangeCounts(Reports& reports, Table& table) {
    // Holds copies, so that operations from several reports, some of them optional, go through the
    // same loop below.
    std::vector<json> operations;
    const json& counted = reports.file("exchange_counts.json");
    if (counted.contains("operations"))
        for (const json& operation : counted["operations"]) operations.push_back(operation);
    // These reports hold a single operation at their top level, not a list. They are asked for as
    // optional, so a missing one adds no problem.
    for (const char* optional : {"alpaca_connect.json", "indi_connect.json"}) {
        const json& one = reports.file(optional, false);
        if (one.contains("operation")) operations.push_back(one);
    }
    for (const json& operation : operations) {
        const auto exchanges = static_cast<double>(operation.value("exchanges", 0L));
        const auto distinct = static_cast<double>(operation.value("distinct_commands", 0L));
        std::string repeated;
        const json byCommand = operation.value("by_command", json::object());
        // Lists only commands sent more than once, which names the culprit when the count exceeds
        // the goal: 7 exchanges with 6 distinct commands show a ratio of 1.17 and, for example,
        // `:GEP#` ×2.
        for (const auto& [command, count] : byCommand.items())
            if (count.get<int>() > 1)
                repeated += (repeated.empty() ? "" : ", ") + std::string("`") + command + "` ×" +
                            std::to_string(count.get<int>());
        // An operation that recorded no distinct commands cannot be met, so an empty measurement
        // does not pass as a perfect one.
        table.goal("exchanges per " + operation.value("operation", std::string()) +
                       (repeated.empty() ? "" : " (sent more than once: " + repeated + ")"),
                   number(exchanges, 0) + " (" +
                       number(static_cast<double>(operation.value("wire_bytes", 0L)), 0) +
                       " bytes on the wire)",
                   "≤ " + number(distinct, 0) + ", its distinct commands, each once",
                   distinct > 0 ? exchanges / distinct : NAN, distinct > 0 && exchanges <= distinct,
                   Judged::Always);
        table.summarize("exchanges of " + operation.value("operation", std::string()));
    }
    bool alpacaCounted = false;
    for (const json& operation : operations)
        if (operation.value("operation", std::string()) == "Alpaca connect") alpacaCounted = true;
    // Leaves a visible row in place of the missing measurement. It is a fact, not a goal, so the
    // absence does not fail the run. The search above depends on the exact operation name "Alpaca
    // connect".
    if (!alpacaCounted)
        table.fact("exchanges per Alpaca connect", "(not measured)",
                   "(`tolvane-alpaca` was not built)");
}

// 64 clients at 10 Hz, beside the bare server with a thread for each.
void manyClients(Reports& reports, const json& many, Table& table) {
    // The caller passes an empty object when the report has no such section; the rows are then
    // left out without a problem.
    if (many.empty()) return;
    const json alpaca = many.value("alpaca", json::object());
    const json bare = many.value("bare", json::object());
    // Looping over pointers avoids copying the two json objects into the list.
    for (const json* side : {&alpaca, &bare})
        if (!side->value("problem", std::string()).empty())
            reports.problems.push_back("alpaca load, many clients: " +
                                       side->value("problem", std::string()));
    constexpr double P99GoalMs = 10.0;
    // A machine so loaded that even the bare server's p99 passes 1 ms scales the goal with it.
    constexpr double FloorAllowedMs = 1.0;
    const double alpacaP99 = alpaca.value("p99_us", NAN) / 1000.0;
    const double bareP99 = bare.value("p99_us", NAN) / 1000.0;
    // A bare p99 of 0.4 ms leaves the goal at 10 ms, and one of 2.5 ms raises it to 25 ms. The
    // order of the arguments matters: std::max returns its first argument when the second is NaN,
    // so a missing floor also leaves 10 ms.
    const double goalMs = P99GoalMs * std::max(1.0, bareP99 / FloorAllowedMs);
    const std::string clients = std::to_string(many.value("clients", 0));
    const auto late = [](const json& side) {
        // The share of ticks that came late, as a percentage: 15 of 3000 give 0.5 %. The lower
        // bound of 1 avoids dividing by zero when no tick was recorded.
        return number(100.0 * side.value("late_ticks", 0.0) / std::max(1.0, side.value("ticks", 0.0)), 1) + " %";
    };
    table.goal("`tolvane-alpaca` with " + clients +
                   " clients polling `rightascension` and `slewing` at 10 Hz, each on its own "
                   "kept-alive connection: p99 of " +
                   number(alpaca.value("requests", 0.0), 0) + " requests / bare server, a thread "
                   "for each client",
               number(alpacaP99, 2) + " ms / " + number(bareP99, 2) + " ms (p50 " +
                   number(alpaca.value("p50_us", NAN) / 1000.0, 2) + " / " +
                   number(bare.value("p50_us", NAN) / 1000.0, 2) + " ms; late ticks " +
                   late(alpaca) + " / " + late(bare) + ")",
               "≤ " + number(P99GoalMs, 0) + " ms (× the floor's p99 over " +
                   number(FloorAllowedMs, 0) + " ms, when above): " + number(goalMs, 1) + " ms",
               alpacaP99 / goalMs, std::isfinite(alpacaP99) && alpacaP99 <= goalMs);
    const long closed = alpaca.value("closed_by_server", -1L);
    // Any closed connection fails, and so does the default of -1 for a missing count. With a goal
    // of 0 there is no ratio to compute, so it is 0 when met and a dash otherwise.
    table.goal("the same clients: connections `tolvane-alpaca` closed (each a reconnect) / "
               "the bare server's",
               std::to_string(closed) + " / " + std::to_string(bare.value("closed_by_server", -1L)),
               "0", closed == 0 ? 0.0 : NAN, closed == 0, Judged::Always);
}

// tolvane-alpaca with eight clients polling (bench/alpaca_load.cpp).
void alpacaLoad(Reports& reports, Table& table) {
    // Not there when tolvane-alpaca was not built.
    const json& report = reports.file("alpaca_load.json", false);
    // An absent report ends the group quietly. One that exists but carries a problem of its own,
    // as tested next, is recorded before the group is given up.
    if (report.is_null()) return;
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
    // Judged on the quotient of the two p50 values: 120 µs against 80 µs is 1.5 and passes. If
    // either is missing the quotient is NaN, the comparison is false and the figure is not met.
    table.goal("`GET rightascension` from `tolvane-alpaca` (a cached member), HTTP round "
               "trip, p50: server / bare server of the same library, " +
                   pairs + " pairs (" +
                   number(static_cast<double>(trips.value("position_exchanges", 0L)), 0) +
                   " `:GEP#` on the line meanwhile)",
               number(alpacaP50, 0) + " µs / " + number(bareP50, 0) + " µs",
               "≤ " + number(RoundTripGoal, 1), alpacaP50 / bareP50,
               alpacaP50 / bareP50 <= RoundTripGoal, Judged::Always);
    table.fact("the same round trip, p95", number(alpacaP95, 0) + " µs / " + number(bareP95, 0) + " µs",
               "(for information) ratio " + number(alpacaP95 / bareP95, 2));

    manyClients(reports, report.value("many_clients", json::object()), table);

    constexpr double TrafficGoal = 1.10;
    constexpr int PositionCeiling = 10 + 1;  // the 0.1 s cache, and a slew's end read afresh
    int round = 0;
    for (const json& pair : report.value("gotos", json::array())) {
        // Counted before the skip below, so a goto keeps its place in the report as its number
        // even when an earlier one failed.
        ++round;
        const json none = pair.value("no_client", json::object());
        const json loaded = pair.value("clients", json::object());
        for (const json* side : {&none, &loaded})
            if (!side->value("ok", false))
                reports.problems.push_back("alpaca load, goto " + std::to_string(round) + ": " +
                                           side->value("problem", std::string("failed")));
        // The comparison needs both sides of the pair; the failure of either has been recorded
        // just above, and the remaining gotos are still shown.
        if (!none.value("ok", false) || !loaded.value("ok", false)) continue;
        // Position and status reads per second over the observed window. The tiny lower bound
        // prevents a division by zero when the window is missing.
        const auto rate = [](const json& side) {
            return (side.value("positions", 0.0) + side.value("statuses", 0.0)) /
                   std::max(1e-9, side.value("window_s", 0.0));
        };
        const std::string goto_ = "(`tolvane-alpaca`, goto " + std::to_string(round) + ") ";
        // With 4.0 reads per second without clients and 4.3 with them, this is 1.075 and passes.
        // If the side without clients read nothing, the result is infinite or NaN, which the check
        // for a finite value turns into not met.
        const double traffic = rate(loaded) / rate(none);
        // Requests per second for each client, printed to show that the load was really applied:
        // 1600 requests in 10 s from 8 clients are 20 each, which is two members at 10 Hz.
        const double perClient = loaded.value("requests", 0.0) /
                                 std::max(1e-9, loaded.value("poll_s", 0.0)) /
                                 std::max(1, report.value("clients", 1));
        table.goal(goto_ + "`:GEP#` + `:GLS#` per second over the first " +
                       number(loaded.value("window_s", 0.0), 0) + " s of the slew, " +
                       std::to_string(report.value("clients", 0)) +
                       " clients polling `rightascension` and `slewing` at 10 Hz / no client",
                   number(rate(loaded), 2) + " /s / " + number(rate(none), 2) +
                       " /s (each client " + number(perClient, 1) + " requests/s)",
                   "≤ " + number(TrafficGoal, 2) + " × no client", traffic,
                   std::isfinite(traffic) && traffic <= TrafficGoal, Judged::Always);
        const int busiest = loaded.value("busiest_position", 0);
        // A limit on the count in one second, next to the average above: a burst could stay within
        // the average rate and still break this.
        table.goal(goto_ + "most `:GEP#` in any one second, with the clients",
                   std::to_string(busiest), "≤ " + std::to_string(PositionCeiling),
                   static_cast<double>(busiest) / PositionCeiling, busiest <= PositionCeiling,
                   Judged::Always);
        table.fact(goto_ + "`slewtocoordinatesasync` sent until `:MS1#` on the wire, with the "
                           "clients / no client",
                   number(loaded.value("latency_ms", 0.0), 1) + " ms / " +
                       number(none.value("latency_ms", 0.0), 1) + " ms",
                   "(for information) " + std::to_string(loaded.value("commands_to_slew", 0)) +
                       " commands on the line, `:MS1#` the last");
    }
}

// Reads flag and value pairs; a repeated flag keeps its last value. For the mode, any value but
// "short" means a full run.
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
    // The loop stops before a flag that has no value, so the parity check is what catches it:
    // "--out FILE --cores" gives argc 4, which is even, and is refused. Empty values for the two
    // required options are refused as well.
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
        // Wrong usage has its own exit code, apart from the 1 that means a failed result.
        return 2;
    }
    Reports reports(options.reportFolder);
    Table table(options.shortRun);
    // The order of these calls is the order of the rows in the full table and in the summary. They
    // all have to run before anything is written, because the summary comes first in the file but
    // is collected along the way.
    exchangeCounts(reports, table);
    cachedPolls(reports, table);
    ptyExchange(reports, table);
    pollingLoad(reports, table);
    gotoCompletion(reports, table);
    gotoEndHeard(reports, table);
    alpacaLoad(reports, table);
    linkTime(reports, table);
    idleWait(reports, table);
    wholeProcess(reports, table);
    settingsLoad(reports, table);

    std::ofstream out(options.outputPath);
    out << "# Benchmark results\n\n";
    if (options.shortRun)
        out << "A short run, as CI makes it: it judges the figures that hold on a loaded two-core "
               "machine (counts, ceilings, ratios measured side by side with enough samples); the "
               "rest ran once to prove that they run and are not judged.\n\n";
    out << "Written by `bench/run` on " << options.date << ", on a machine with " << options.cores
        << " cores (nproc), from the release build.\n\n";
    // Usually already in memory from cachedPolls, so this neither reads the file again nor repeats
    // its problem. When it is missing, the load paragraph is left out.
    const json& context = reports.file("cached_polls.json");
    if (context.contains("context") && context["context"].contains("load_avg")) {
        out << "Load average when the benchmarks began (1, 5, 15 min):";
        for (const json& load : context["context"]["load_avg"])
            out << " " << number(load.get<double>(), 2);
        out << ".\n\n";
        const json& loads = context["context"]["load_avg"];
        // Compares the first value, the one-minute average, with the core count: a load of 5.2 on
        // 4 cores adds the remark. It explains slow absolute times and changes no verdict.
        if (!loads.empty() && !options.cores.empty() &&
            loads[0].get<double>() > std::strtod(options.cores.c_str(), nullptr))
            out << "The machine was loaded (more runnable work than cores, other builds and tests "
                   "among it): "
                   "absolute times are slower than on a quiet machine, and each timing verdict "
                   "compares figures "
                   "measured side by side in this run.\n\n";
    }
    out << table.summaryMarkdown() << "\nEvery figure of this run:\n\n" << table.markdown();
    // The problems go into the written results as well as to stderr, so a reader of the file alone
    // can see that rows may be absent.
    if (!reports.problems.empty()) {
        out << "\nProblems in this run:\n\n";
        for (const std::string& problem : reports.problems) out << "- " << problem << "\n";
    }
    // The notes are copied unchanged to the end of the file. A path that cannot be opened simply
    // leaves them out and does not fail the run.
    if (!options.notesPath.empty()) {
        std::ifstream notes(options.notesPath);
        if (notes) out << "\n" << notes.rdbuf();
    }
    for (const std::string& problem : reports.problems)
        std::fprintf(stderr, "results: %s\n", problem.c_str());
    for (const std::string& figure : table.notMet)
        std::fprintf(stderr, "results: not met: %s\n", figure.c_str());
    // Success needs both lists empty. Figures left unjudged in a short run are not in notMet, but
    // a missing report or a failed benchmark fails a short run just as it does a full one.
    return reports.problems.empty() && table.notMet.empty() ? 0 : 1;
}
