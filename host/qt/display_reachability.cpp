/*
 * Decides whether Qt could start, by testing the platforms it would try until one passes.
 * displayProblem takes its candidates from environment variables and puts each through a plug-in
 * check and, for X11 and Wayland, a connection check. The environment and the machine come in as
 * function objects, so the decision can run against substitutes; systemPlatformProbes supplies the
 * real probes. Those read the process environment themselves, not the lookup passed to
 * displayProblem, so both must describe the same environment for the answer to hold.
 */
#include "host/qt/display_reachability.h"

#include <QLibraryInfo>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace tolvane::qtgui {
namespace {

// Unset and set-but-empty both come back as "", so the callers treat them alike.
std::string valueOf(const EnvironmentLookup& variable, const char* name) {
    const char* value = variable(name);
    return value != nullptr ? value : "";
}

// Keeps empty parts and returns at least one: "a;;b" gives "a", "" and "b", and "" gives a single
// "".
std::vector<std::string> cutAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // With no separator left, end is npos and the length runs past the text, which substr cuts
        // to the remainder.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// As Qt 6 chooses when QT_QPA_PLATFORM is unset.
std::vector<std::string> platformsTried(const EnvironmentLookup& variable) {
    const std::string chosen = valueOf(variable, "QT_QPA_PLATFORM");
    std::vector<std::string> platforms;
    if (!chosen.empty()) {
        for (const std::string& entry : cutAt(chosen, ';')) {
            // "xcb:nograb": the plug-in's arguments follow its name.
            const std::string name = entry.substr(0, entry.find(':'));
            // Entries without a name are dropped; if none has one, the list stays empty and
            // displayProblem returns NoDisplayMessage alone.
            if (!name.empty()) platforms.push_back(name);
        }
        return platforms;
    }
    // Both this and the X11 test can add an entry; Wayland comes first, so its failure is the one
    // reported when both fail.
    if (!valueOf(variable, "WAYLAND_DISPLAY").empty() ||
        valueOf(variable, "XDG_SESSION_TYPE") == "wayland")
        platforms.push_back("wayland");
    if (!valueOf(variable, "DISPLAY").empty()) platforms.push_back("xcb");
    return platforms;
}

// "" when the platform starts; else why not.
std::string platformProblem(const std::string& platform, const EnvironmentLookup& variable,
                            const PlatformProbes& probes) {
    if (!probes.pluginInstalled(platform)) return "Qt has no \"" + platform + "\" platform plug-in";
    // Reached when QT_QPA_PLATFORM names xcb itself; otherwise xcb is listed only with DISPLAY
    // set.
    if (platform == "xcb" && valueOf(variable, "DISPLAY").empty())
        return "Qt's \"xcb\" platform needs DISPLAY, which is not set";
    if (platform == "xcb" && !probes.xDisplayReachable())
        return "the X display \"" + valueOf(variable, "DISPLAY") + "\" cannot be reached";
    // A prefix test, so "wayland-egl" is probed like "wayland". Platforms such as "offscreen" need
    // only their plug-in.
    if (platform.rfind("wayland", 0) == 0 && !probes.waylandDisplayReachable()) {
        const std::string display = valueOf(variable, "WAYLAND_DISPLAY");
        // wayland-0 is the name the client library falls back to when WAYLAND_DISPLAY is unset.
        return "the Wayland display \"" + (display.empty() ? "wayland-0" : display) +
               "\" cannot be reached";
    }
    return "";
}

bool isFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool pluginInstalled(const std::string& platform) {
    std::vector<std::string> folders;
    // This value is used as the platform folder itself, while entries of QT_PLUGIN_PATH are
    // parents that get "/platforms" added.
    if (const char* value = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH")) folders.push_back(value);
    if (const char* value = std::getenv("QT_PLUGIN_PATH")) {
        for (const std::string& folder : cutAt(value, ':'))
            folders.push_back(folder + "/platforms");
    }
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
    for (const std::string& folder : folders) {
        // For "xcb" the file looked for is libqxcb.so. An empty folder is skipped, since it would
        // turn into a path from the root.
        if (!folder.empty() && isFile(folder + "/libq" + platform + ".so")) return true;
    }
    return false;
}

// Declared but not defined: the connections are handled only through pointers, so no client
// headers are needed.
struct XConnection;
struct WaylandDisplay;

// Through the client library the platform plug-in itself uses: connect, then close.
bool xReachable() {
    // Loaded at run time, so a machine without the library gets the answer "not reachable".
    void* client = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (client == nullptr) return false;
    using Connect = XConnection* (*)(const char*, int*);
    using Failed = int (*)(XConnection*);
    using Close = void (*)(XConnection*);
    const auto doConnect = reinterpret_cast<Connect>(::dlsym(client, "xcb_connect"));
    const auto hasFailed = reinterpret_cast<Failed>(::dlsym(client, "xcb_connection_has_error"));
    const auto doClose = reinterpret_cast<Close>(::dlsym(client, "xcb_disconnect"));
    bool reached = false;
    if (doConnect != nullptr && hasFailed != nullptr && doClose != nullptr) {
        // A failed connection is an error object, closed all the same.
        XConnection* connection = doConnect(nullptr, nullptr);
        reached = hasFailed(connection) == 0;
        doClose(connection);
    }
    ::dlclose(client);
    return reached;
}

bool waylandReachable() {
    void* client = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (client == nullptr) return false;
    using Connect = WaylandDisplay* (*)(const char*);
    using Close = void (*)(WaylandDisplay*);
    const auto doConnect = reinterpret_cast<Connect>(::dlsym(client, "wl_display_connect"));
    const auto doClose = reinterpret_cast<Close>(::dlsym(client, "wl_display_disconnect"));
    bool reached = false;
    if (doConnect != nullptr && doClose != nullptr) {
        // Null lets the library pick the display from the environment. Unlike xcb, failure here is
        // a null pointer, which must not be passed to disconnect.
        WaylandDisplay* display = doConnect(nullptr);
        reached = display != nullptr;
        if (display != nullptr) doClose(display);
    }
    ::dlclose(client);
    return reached;
}

}  // namespace

std::string displayProblem(const EnvironmentLookup& variable, const PlatformProbes& probes) {
    const std::vector<std::string> platforms = platformsTried(variable);
    if (platforms.empty()) return NoDisplayMessage;
    std::string firstProblem;
    for (const std::string& platform : platforms) {
        const std::string problem = platformProblem(platform, variable, probes);
        if (problem.empty()) return "";
        // Only the first reason is kept, the one for the platform Qt prefers; later failures are
        // not reported.
        if (firstProblem.empty()) firstProblem = problem;
    }
    return firstProblem + "; " + NoDisplayMessage;
}

PlatformProbes systemPlatformProbes() { return {pluginInstalled, xReachable, waylandReachable}; }

}  // namespace tolvane::qtgui
