// Every fault class against every family of host operations, end to end: the
// built plug-in on the real POSIX port, a simulated mount on a pseudo-terminal.
// The seven faults of a family run at once, each with its own mount and driver,
// because every one of them waits through real time-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_families.h"
#include "tests/faults/fault_table.h"

namespace tolvane::faults {
namespace {

using namespace std::chrono_literals;

// One exchange waits 1000 ms at most; anything near three is a hang.
constexpr auto HangBound = 3s;

std::string slug(std::string text) {
    for (char& c : text)
        c = std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : '_';
    return text;
}

FaultOutcome runCase(const Family& family, FaultClass fault) {
    FaultOutcome outcome;
    outcome.family = family.name;
    outcome.fault = faultClassName(fault);
    outcome.command = family.command;
    FaultCase c(slug(family.name) + "-" + slug(faultClassName(fault)));
    if (!c.ready()) {
        outcome.problems = c.problems();
        return outcome;
    }
    CaseMemory memory;
    family.prepare(c, memory);
    if (!c.problems().empty()) {
        outcome.problems = "before the fault: " + c.problems();
        outcome.wireLog = c.wireLog();
        return outcome;
    }

    const std::string garbage = garbageFor(family.command, family.replyLength);
    c.mount().addFault(faultRule(fault, family.command, family.replyLength));
    const auto start = std::chrono::steady_clock::now();
    outcome.result = family.act(c, memory);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    c.mount().clearFaults();
    outcome.elapsedMs =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    outcome.expected = family.expected(fault, garbage);

    c.require(outcome.result == outcome.expected, "result " + std::to_string(outcome.result));
    c.require(elapsed < HangBound,
              "the call hung for " + std::to_string(outcome.elapsedMs) + " ms");
    family.checkCache(c, memory, fault, garbage);

    // The fault clears: the mount is back from its reboot, the late reply is in, the port is back.
    if (fault == FaultClass::Reboot) c.rebootMount();
    if (fault == FaultClass::LateReply)
        c.require(c.awaitRepliesSent(3s), "the late reply never came");
    if (fault == FaultClass::PortVanish)
        c.require(c.replug(), "closeLink and openLink did not bring the link back");
    family.recover(c, memory);
    outcome.problems = c.problems();
    if (!outcome.survived()) outcome.wireLog = c.wireLog();
    return outcome;
}

class FaultSuite : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FaultSuite, EveryFaultClassGivesItsResultAndTheNextExchangeWorks) {
    const Family& family = families()[GetParam()];
    std::vector<FaultOutcome> outcomes(AllFaultClasses.size());
    std::vector<std::thread> cases;
    for (std::size_t i = 0; i < AllFaultClasses.size(); ++i)
        cases.emplace_back([&, i] { outcomes[i] = runCase(family, AllFaultClasses[i]); });
    for (std::thread& running : cases) running.join();

    const std::string table = faultTable(outcomes);
    std::cout << table << std::flush;
    std::ofstream(std::string(TOLVANE_FAULT_TABLE_DIR) + "/fault-table-" + slug(family.name) +
                  ".txt")
        << table;
    for (const FaultOutcome& outcome : outcomes)
        EXPECT_TRUE(outcome.survived()) << family.name << ", " << outcome.fault << ": "
                                        << outcome.problems << "\nthe mount's wire log:\n"
                                        << outcome.wireLog;
}

std::string familyName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    for (char c : std::string(families()[info.param].name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Families, FaultSuite, ::testing::Range<std::size_t>(0, families().size()),
                         familyName);

}  // namespace
}  // namespace tolvane::faults
