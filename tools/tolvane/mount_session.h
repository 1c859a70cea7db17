#pragma once
// tolvane's mount: the plug-in and the session every host runs over it
// (host::PluginMount, host::MountHost), on the mount the command line chose
// (--port, the built-in simulator with --sim, or the stored "PortName"), its
// exchanges logged (--log, -v) and this run's settings laid over the file.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/mount_host.h"
#include "host/plugin_mount.h"
#include "host/settings_file.h"
#include "host/sky_facade.h"
#include "host/stream_logger.h"
#include "tools/tolvane/builtin_simulator.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tools/tolvane/request.h"

namespace tolvane::cli {

class MountSession {
public:
    // Loads the plug-in and makes the driver; nothing reaches the mount yet. Null,
    // with problem set to one sentence and exitCode to its exit code, on failure.
    // Notices (the built-in simulator starting) go to notices.
    static std::unique_ptr<MountSession> create(const Request& request, std::ostream& notices,
                                                std::string& problem, int& exitCode);
    // Stops a motion left running, closes the link if open, then destroys the
    // driver, then stops the simulator. A zero search or flats slew goes on.
    ~MountSession();
    MountSession(const MountSession&) = delete;
    MountSession& operator=(const MountSession&) = delete;

    // Opens the link: "" or one sentence.
    std::string link();
    // The last link failed because another program holds the port.
    bool portHeldElsewhere() const { return portHeldElsewhere_; }
    bool linked() const;
    // Links again: after a lost line, the motions that ran when it went are
    // stopped; else what this run started is stopped and the link closed first.
    // What was stopped goes to notices. "" or one sentence.
    std::string relink(std::ostream& notices);
    // The driver dropped the link, or the port failed since watchLine (unplugged,
    // closed, an input/output error): no later command can reach the mount. The
    // host counts the link as lost from then on.
    bool linkLost();

    // The session every host runs, and the plug-in under it.
    host::MountHost& host() const { return *host_; }
    host::PluginMount& mount() const { return *mount_; }
    MountDriverInterface& driver() const { return mount_->driver(); }

    // Call before a host call whose failure may need explaining: the plug-in
    // forgets its last failure.
    void watchLine();
    // A host call failed since watchLine: for the answers that carry no result
    // code (yes or no, the device texts), the plug-in's record says so.
    bool callFailed() const;
    // The mount was silent, or the port failed, since watchLine.
    bool lineFailed() const;
    // The host's sentence for a call that answered code.
    std::string failure(int code) const;
    // The step that failed since watchLine (kind None: none).
    FailedStep failedStep() const;

    // The mount polled anew, then whether kind may start now (on axis, for a jog):
    // "" or the sentence why not.
    std::string startProblem(host::MotionKind kind, int axis = host::AnyAxis);

    // "" when the driver is handed a site (--site or the stored one), else one
    // sentence: action needs one, and why there is none.
    std::string siteNeeded(const std::string& action) const;

    // Why a setting the driver saved this run did not reach the settings file; "" when all did.
    std::string unsavedSettings() const;
    // Why a line did not reach the --log file; "" while every one did.
    std::string unwrittenLog() const;

    const std::string& port() const { return port_; }
    const std::string& pluginPath() const { return mount_->pluginPath(); }
    bool onBuiltInSimulator() const { return simulator_ != nullptr; }

    // The loaders the facade hands out; unset, it has none to give.
    void setDialogHost(host::SkyFacade::GuiLoaderFactory factory) {
        dialogHost_ = std::move(factory);
    }

private:
    MountSession() = default;

    std::unique_ptr<BuiltInSimulator> simulator_;
    const host::SettingsFile* settingsFile_ = nullptr;  // owned by the driver's settings store
    std::string siteMissing_;  // why the driver has no site; "": it has one
    std::string port_;
    std::string logPath_;
    // The --log file's writers, owned by the exchange log and the driver.
    std::vector<const host::StreamLogger*> logFiles_;
    bool portHeldElsewhere_ = false;
    host::SkyFacade::GuiLoaderFactory dialogHost_;
    // Last: destroyed first, while everything they may call still exists.
    std::unique_ptr<host::PluginMount> mount_;
    std::unique_ptr<host::MountHost> host_;  // once the driver exists
};

}  // namespace tolvane::cli
