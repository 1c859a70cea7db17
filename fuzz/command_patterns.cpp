#include "fuzz/command_patterns.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <vector>

namespace tolvane::fuzz {
namespace {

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
    {R"(:SRA\d{9}#)", "1"},
    {R"(:Sd[+-]\d{8}#)", "1"},
    {R"(:MS1#)", "1"},
    {R"(:CM#)", "1"},
    {R"(:Q#)", "1"},
    // Tracking, park and manual moves.
    {R"(:RT[0-4]#)", "1"},
    {R"(:RR\d{5}#)", "1"},
    {R"(:ST[01]#)", "1"},
    {R"(:MP[01]#)", "1"},
    {R"(:SR[1-7]#)", "1"},
    {R"(:q[DR]#)", "1"},
    {R"(:m[nsew]#)", ""},
    // Site, time and setup.
    {R"(:SLA[+-]\d{8}#)", "1"},
    {R"(:SLO[+-]\d{8}#)", "1"},
    {R"(:SG[+-]\d{1,3}#)", "1"},
    {R"(:SDS[01]#)", "1"},
    {R"(:SUT\d{13}#)", "1"},
    {R"(:SPA\d{9}#)", "1"},
    {R"(:SPH\d{8}#)", "1"},
    {R"(:SAL[+-]\d{2}#)", "1"},
    {R"(:SMT[01]\d{2}#)", "1"},
    {R"(:Sa\+32400000#)", "1"},
    {R"(:Sz000000000#)", "1"},
    {R"(:MSS#)", "1"},
    {R"(:MH#)", "1"},
    {R"(:MSH#)", "1"},
};

struct CompiledPattern {
    const CommandPattern* row;
    std::regex expression;
};

const std::vector<CompiledPattern>& compiled() {
    static const std::vector<CompiledPattern> all = [] {
        std::vector<CompiledPattern> list;
        for (const CommandPattern& row : Patterns) list.push_back({&row, std::regex(row.pattern)});
        return list;
    }();
    return all;
}

}  // namespace

const CommandPattern* patternOf(std::string_view command) {
    for (const CompiledPattern& entry : compiled())
        if (std::regex_match(command.begin(), command.end(), entry.expression)) return entry.row;
    return nullptr;
}

void reportMalformed(std::string_view command, const char* where) {
    std::fprintf(stderr, "malformed command on the wire (%s): \"", where);
    for (char c : command) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) std::fputc(c, stderr);
        else std::fprintf(stderr, "\\x%02x", byte);
    }
    std::fputs("\"\n", stderr);
    std::abort();
}

}  // namespace tolvane::fuzz
