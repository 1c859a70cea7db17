#pragma once
// The one option of the simulation programs: --json FILE, where their report goes.
#include <cstdio>
#include <cstring>

namespace tolvane::bench {

// False, with the usage printed, on any other argument; path stays null without --json.
inline bool readReportPath(int argc, char** argv, const char*& path) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
            path = argv[++i];
            continue;
        }
        std::fprintf(stderr, "usage: %s [--json FILE]\n", argv[0]);
        return false;
    }
    return true;
}

}  // namespace tolvane::bench
