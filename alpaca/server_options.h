#pragma once
// tolvane-alpaca's command line.
#include <string>
#include <vector>

#include "alpaca/listen_address.h"

namespace tolvane::alpaca {

enum class Verbosity { Quiet, Normal, Verbose };

struct ServerOptions {
    std::string port;          // --port: wins over the stored PortName
    bool simulator = false;    // --sim: the built-in simulator
    ListenAddress listen;      // --listen
    bool listenGiven = false;  // --listen was given: it wins over the stored Listen
    int discoveryPort = 32227;  // 0: no discovery responder
    std::string settingsPath;  // --settings, else the settings file of every Tolvane program
    std::string logPath;       // --log: the plug-in's log lines and the server's
    Verbosity verbosity = Verbosity::Normal;
    std::vector<std::string> allowedHosts;  // --allow-host: Host names taken besides our own
};

struct ParsedOptions {
    ServerOptions options;
    bool done = false;    // --help or --version: output holds the text, exit 0
    std::string output;
    std::string problem;  // a refused argument: exit with BadUsage
};

ParsedOptions parseServerOptions(int argc, char** argv);

}  // namespace tolvane::alpaca
