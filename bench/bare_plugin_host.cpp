// The floor of the whole-process figures: a process that loads the plug-in through
// the stand-in host's loader, as tolvane does, and exits.
#include <cstdio>
#include <string>

#include "host/plugin_library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLUGIN\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!tolvane::host::PluginLibrary::open(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
