#pragma once

#include <CLI/CLI.hpp>

namespace tolvane {

// The last of -v and -q given, in the order typed; the rest leaves verbosity as it is.
template <class Verbosity>
void readLastVerbosity(const CLI::App& app, Verbosity& verbosity) {
    for (const CLI::Option* option : app.parse_order()) {
        if (option->check_name("--verbose")) verbosity = Verbosity::Verbose;
        if (option->check_name("--quiet")) verbosity = Verbosity::Quiet;
    }
}

}  // namespace tolvane
