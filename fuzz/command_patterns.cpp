/*
 * Finds the table row whose regular expression fits a written command and checks the command's
 * number against that row's limits. The expressions are compiled on the first lookup and kept for
 * the whole run. A lookup only answers with a row or null; stopping the run is a separate call,
 * which prints the command and aborts.
 */
#include "fuzz/command_patterns.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <vector>

namespace tolvane::fuzz {
namespace {

// The pattern fixes the form and the limits fix the value: ":SG+800#" fits its pattern but lies
// above 780. Rows without limits keep the default 0 and 0.
constexpr CommandPattern Patterns[] = {
    // Status, position and identity queries.
    {R"(:GLS#)", "+0720000012960000210511#"},
    {R"(:GEP#)", "+3240000006480000010#"},
    {R"(:GMT#)", "114#"},
    {R"(:GAL#)", "+30#"},
    {R"(:MountInfo#)", "0120"},
    {R"(:FW[12]#)", "210105210105#"},
    {R"(:GPC#)", "10800000064800000#"},
    {R"(:GUT#)", "+48010730555200000#"},
    // Slew, sync and abort.
    {R"(:SRA\d{9}#)", "1", 0, 129599999},
    {R"(:Sd[+-]\d{8}#)", "1", -32400000, 32400000},
    {R"(:MS1#)", "1"},
    {R"(:CM#)", "1"},
    {R"(:Q#)", "1"},
    // Tracking, park and manual moves.
    {R"(:RT[0-4]#)", "1"},
    {R"(:RR\d{5}#)", "1", 1, 99999},
    {R"(:ST[01]#)", "1"},
    {R"(:MP[01]#)", "1"},
    {R"(:SR[1-7]#)", "1"},
    {R"(:q[DR]#)", "1"},
    {R"(:m[nsew]#)", ""},
    // Site, time and setup.
    {R"(:SLA[+-]\d{8}#)", "1", -32400000, 32400000},
    {R"(:SLO[+-]\d{8}#)", "1", -64800000, 64800000},
    {R"(:SG[+-]\d{1,3}#)", "1", -720, 780},
    {R"(:SDS[01]#)", "1"},
    {R"(:SUT\d{13}#)", "1"},
    {R"(:SPA\d{9}#)", "1", 0, 129600000},
    {R"(:SPH\d{8}#)", "1", 0, 32400000},
    {R"(:SAL[+-]\d{2}#)", "1"},
    {R"(:SMT[01]\d{2}#)", "1"},
    {R"(:Sa\+32400000#)", "1"},
    {R"(:Sz000000000#)", "1"},
    {R"(:MSS#)", "1"},
    {R"(:MH#)", "1"},
    {R"(:MSH#)", "1"},
};

struct CompiledPattern {
    // Points into the static table, so it stays valid as long as the program runs.
    const CommandPattern* row;
    std::regex expression;
};

const std::vector<CompiledPattern>& compiled() {
    // Building a regex is far dearer than matching one, so the list is built once, by the first
    // caller.
    static const std::vector<CompiledPattern> all = [] {
        std::vector<CompiledPattern> list;
        for (const CommandPattern& row : Patterns) list.push_back({&row, std::regex(row.pattern)});
        return list;
    }();
    return all;
}

// The signed number in the command: its first run of digits with the sign before it.
long long numberIn(std::string_view command) {
    // For ":Sd-16380000#" the run starts after the minus sign, and the result is -16380000.
    const std::size_t first = command.find_first_of("0123456789");
    if (first == std::string_view::npos) return 0;
    long long value = 0;
    // Cannot overflow for the rows that have limits, since their patterns admit at most nine
    // digits.
    for (std::size_t i = first; i < command.size() && command[i] >= '0' && command[i] <= '9'; ++i)
        value = value * 10 + (command[i] - '0');
    return first > 0 && command[first - 1] == '-' ? -value : value;
}

}  // namespace

const CommandPattern* patternOf(std::string_view command) {
    for (const CompiledPattern& entry : compiled()) {
        // The whole command has to match, so a stray byte before the colon or after the "#" is
        // enough to fail.
        if (!std::regex_match(command.begin(), command.end(), entry.expression)) continue;
        const CommandPattern& row = *entry.row;
        if (row.lowest == 0 && row.highest == 0) return &row;
        const long long number = numberIn(command);
        // The first row that fits decides, and later rows are not tried: ":RR00000#" fits its
        // pattern, but 0 is below 1, so the answer is null.
        return number >= row.lowest && number <= row.highest ? &row : nullptr;
    }
    return nullptr;
}

void reportMalformed(std::string_view command, const char* where) {
    std::fprintf(stderr, "malformed command on the wire (%s): \"", where);
    for (char c : command) {
        // Where char is signed, byte 0x80 would otherwise be negative and print as \xffffff80
        // instead of \x80.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) std::fputc(c, stderr);
        else std::fprintf(stderr, "\\x%02x", byte);
    }
    std::fputs("\"\n", stderr);
    std::abort();
}

}  // namespace tolvane::fuzz
