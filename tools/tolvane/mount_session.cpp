/*
 * Builds the session a subcommand runs on, then answers that subcommand's questions about the link
 * and about what failed. Creation loads the plug-in, settles the site and whether to push it,
 * picks a port or starts the simulator, lays this run's values over the stored settings and
 * finally hands the services to the driver. Those services take ownership of the settings and
 * logs, so the session keeps plain pointers to them for later error reports. Afterwards watchLine
 * clears the plug-in's failure record, and callFailed, lineFailed, failedStep and linkLost read
 * it, so it has to precede the call being judged.
 */
#include "tools/tolvane/mount_session.h"

#include <ostream>

#include "host/observing_site.h"
#include "host/posix_serial_port.h"
#include "host/serial_errors.h"
#include "host/settings_file.h"
#include "host/settings_warnings.h"
#include "host/stream_logger.h"
#include "host/text_sink.h"
#include "tools/common/exit_codes.h"
#include "tools/tolvane/echoed_argument.h"
#include "tools/tolvane/layered_settings.h"
#include "tools/tolvane/logged_serial_port.h"
#include "tools/tolvane/mount_choice.h"
#include "tools/tolvane/stop_requests.h"
#include "tolvane/x2/settings_keys.h"

namespace tolvane::cli {
namespace {

constexpr int PortNameSize = 1000;

// The buffer starts zeroed, so it is a terminated string whatever readText writes short of its
// end.
std::string storedPortName(SettingsStoreInterface& settings) {
    char name[PortNameSize] = {};
    settings.readText(SettingsSection, PortNameKey, "", name, PortNameSize);
    return name;
}

// The flag on the command line decides alone; otherwise a non-zero stored value asks for the push,
// and the default of 0 makes a missing key mean no push.
bool pushOnLink(SettingsStoreInterface& settings, const LinkOptions& link) {
    int off = 0;
    return link.pushTimeSite || settings.readInt(SettingsSection, SetDateTimeKey, off) != 0;
}

// The site the facade hands the driver: --site, else the stored one. "" once the
// facade has one, else why it has none.
std::string chooseSite(const LinkOptions& link, SettingsStoreInterface& settings,
                       host::SkyFacade& facade) {
    // Returning here leaves the store unread, so an unusable stored site does not matter once
    // --site is given.
    if (link.site) {
        facade.setSite(*link.site);
        return "";
    }
    host::ObservingSite stored;
    std::string problem;
    switch (host::readStoredSite(settings, stored, problem)) {
    case host::StoredSite::Stored:
        facade.setSite(stored);
        return "";
    case host::StoredSite::Invalid:
        return "the stored site is unusable: " + problem;
    case host::StoredSite::Missing:
        break;
    }
    return "give --site LAT LON (longitude east-positive) or store Latitude and Longitude in "
           "section [Site] of the settings file";
}

// Exchanges go to the --log file and, with -v, to standard error.
std::unique_ptr<ExchangeLog> exchangeLog(const LinkOptions& link, std::string& problem,
                                         std::vector<const host::StreamLogger*>& files) {
    auto log = std::make_unique<ExchangeLog>();
    if (!link.logPath.empty()) {
        auto file = std::make_unique<host::StreamLogger>(link.logPath);
        if (!file->isOpen()) {
            problem = echoedWithin(file->openError(), link.logPath);
            return nullptr;
        }
        // The plain pointer is taken before the move, which leaves file null. The standard error
        // logger below is not listed, so unwrittenLog speaks for the --log file alone.
        files.push_back(file.get());
        log->addSink(std::move(file));
    }
    if (link.verbosity == Verbosity::Verbose) log->addSink(std::make_unique<host::StreamLogger>());
    return log;
}

}  // namespace

std::unique_ptr<MountSession> MountSession::create(const Request& request, std::ostream& notices,
                                                   std::string& problem, int& exitCode) {
    // Failed is the answer unless a return below changes it to BadUsage; on success the caller
    // gets a session and this value says nothing.
    exitCode = exit_code::Failed;
    const LinkOptions& link = request.link;
    std::unique_ptr<MountSession> session(new MountSession());

    session->mount_ = host::PluginMount::load(link.pluginPath, problem);
    if (!session->mount_) return nullptr;

    const std::string settingsPath =
        link.settingsPath.empty() ? host::defaultSettingsPath() : link.settingsPath;
    // Its warning waits: a refusal to choose a mount says the same.
    auto file = std::make_unique<host::SettingsFile>(settingsPath, nullptr);
    // Kept for damage, loadProblem and lastError, because the file itself moves into the layered
    // settings and from there into the driver's services.
    session->settingsFile_ = file.get();
    auto settings = std::make_unique<LayeredSettings>(std::move(file));

    host::SkyFacade* facade = &session->mount_->facade();
    session->siteMissing_ = chooseSite(link, *settings, *facade);
    const bool pushAsked = pushOnLink(*settings, link);
    bool push = pushAsked;
    // Pushing a site never given would overwrite the mount's own with 0/0. Asked
    // for on this line, that is refused; stored, the push is skipped: nothing
    // stored keeps a stop, or any other command, from the mount.
    const std::string noSite = session->siteNeeded("pushing the time and site");
    // An abort is exempt from the refusal: with --push-time-site and no site it falls through to
    // the warning and goes on without the push.
    const bool stop = request.subcommand == Subcommand::Abort;
    if (push && !noSite.empty() && link.pushTimeSite && !stop) {
        problem = noSite;
        exitCode = exit_code::BadUsage;
        return nullptr;
    }
    if (push && !noSite.empty()) {
        notices << "tolvane: warning: the time and site are not pushed: " << noSite << "\n";
        push = false;
    } else if (push && stop) {
        // The stop goes out first; a push refused would end the link before it.
        if (link.pushTimeSite)
            notices << "tolvane: the time and site are not pushed before a stop\n";
        push = false;
    }
    if (link.site && !push && !sendsSite(request))
        notices << "tolvane: --site was not sent to the mount (add --push-time-site to send it)\n";
    if (link.timeZoneHours) facade->overrideTimeZone(*link.timeZoneHours);
    if (link.daylightSaving) facade->overrideDaylightSaving(*link.daylightSaving);
    // The factory holds the object's address, which stays the same when the unique_ptr is
    // returned. It looks up dialogHost_ at each call, so setDialogHost may come after create.
    MountSession* self = session.get();
    facade->setGuiLoaderFactory([self](X2GUIEventInterface* events) {
        return self->dialogHost_ ? self->dialogHost_(events) : nullptr;
    });

    const MountChoice choice = chooseMount(link, request.subcommand, storedPortName(*settings),
                                           settingsPath, session->settingsFile_->damage());
    if (choice.source == MountSource::None) {
        problem = choice.problem;
        exitCode = exit_code::BadUsage;
        return nullptr;
    }
    if (!session->settingsFile_->loadProblem().empty())
        notices << "tolvane: warning: "
                << echoedWithin(session->settingsFile_->loadProblem(), settingsPath) << "\n";
    for (const std::string& warning : host::settingsWarnings(*session->settingsFile_, echoed))
        notices << "tolvane: warning: " << echoedWithin(warning, settingsPath) << "\n";
    session->port_ = choice.port;
    session->logPath_ = link.logPath;
    if (choice.source == MountSource::Simulator) {
        session->simulator_ = BuiltInSimulator::start(problem);
        if (!session->simulator_) return nullptr;
        // The simulator's device path is known once it has started, so it replaces the chosen port
        // before the port name is laid over the settings.
        session->port_ = session->simulator_->devicePath();
        notices << "tolvane: the built-in simulator stands in for the mount on " << session->port_
                << "\n";
    }
    // The driver opens what it reads here; nothing of this run is saved.
    settings->layText(SettingsSection, PortNameKey, session->port_);
    // Laid only where the stored value would mislead the driver: a stored 1 with no site becomes
    // 0, and --push-time-site over a stored 0 becomes 1. A stored 1 that stands is left alone.
    if (push != pushAsked || link.pushTimeSite)
        settings->layInt(SettingsSection, SetDateTimeKey, push ? 1 : 0);

    auto exchanges = exchangeLog(link, problem, session->logFiles_);
    if (!exchanges) {
        exitCode = exit_code::BadUsage;
        return nullptr;
    }
    host::HostServices services;
    services.settings = std::move(settings);
    if (!link.logPath.empty()) {
        auto logger = std::make_unique<host::StreamLogger>(link.logPath);
        if (!logger->isOpen()) {
            problem = echoedWithin(logger->openError(), link.logPath);
            return nullptr;
        }
        session->logFiles_.push_back(logger.get());
        services.logger = std::move(logger);
    }
    auto port = std::make_unique<host::PosixSerialPort>();
    // start wants the innermost port too, so its address is taken before the wrapping. A driver
    // call passes through the logging port, then the stop-listening port, then the real one.
    host::PosixSerialPort* logged = port.get();
    services.serial = std::make_unique<LoggedSerialPort>(
        std::make_unique<StopListeningPort>(std::move(port)), std::move(exchanges));
    if (!session->mount_->start(std::move(services), problem, logged)) return nullptr;
    // Each run links anew: a command that is not about tracking leaves the mount's rate.
    session->mount_->linkChoices().keepTrackingRateAtLink(true);
    // Made after start has succeeded; a null host_ therefore marks a session that create gave up
    // on.
    session->host_ = std::make_unique<host::MountHost>(*session->mount_);
    return session;
}

// Also runs for a session abandoned halfway through create, where host_ is null and there is no
// motion or link to end.
MountSession::~MountSession() {
    if (host_) {
        // A motion a command did not see to its end (an unexpected failure) is stopped.
        if (host_->ledger().toStop()) host_->stopWhatIStarted();
        if (driver().queryLinked()) driver().closeLink();
    }
    // The host refers to the mount, and the mount may have its port open on the simulator, so each
    // goes before what it uses.
    host_.reset();
    mount_.reset();
    simulator_.reset();
}

// The action opens the sentence, as in "pushing the time and site needs a site: " followed by the
// reason chooseSite gave.
std::string MountSession::siteNeeded(const std::string& action) const {
    return siteMissing_.empty() ? "" : action + " needs a site: " + siteMissing_;
}

std::string MountSession::unsavedSettings() const { return settingsFile_->lastError(); }

// The first writer with an error answers for the log. The writers belong to the driver's services,
// so ask while the mount still exists.
std::string MountSession::unwrittenLog() const {
    for (const host::StreamLogger* file : logFiles_) {
        const std::string error = file->writeError();
        if (!error.empty()) return "the log " + echoed(logPath_) + " could not be written: " + error;
    }
    return "";
}

// The failure record is cleared first so that the sentence explains this attempt.
// portHeldElsewhere_ is set anew each time, so a later success clears it.
std::string MountSession::link() {
    watchLine();
    const int opened = host_->openLink();
    portHeldElsewhere_ = opened == host::serial_error::Busy;
    return opened == result::Ok ? "" : failure(opened);
}

bool MountSession::linked() const { return driver().queryLinked(); }

std::string MountSession::relink(std::ostream& notices) {
    std::string stopped;
    // A lost link cannot carry a stop now, so the host reopens it and stops the motions itself; a
    // link still up is closed, with its stops, before link opens it again.
    if (host_->linkState() == host::LinkState::Lost) {
        watchLine();
        const int opened = host_->relink(stopped);
        if (!stopped.empty()) notices << "tolvane: " << stopped << "\n";
        return opened == result::Ok ? "" : failure(opened);
    }
    stopped = host_->closeLink();
    if (!stopped.empty()) notices << "tolvane: " << stopped << "\n";
    return link();
}

void MountSession::watchLine() { mount_->refusals().forgetLastRefusal(); }

bool MountSession::callFailed() const {
    return mount_->refusals().lastRefusalCode() != result::Ok;
}

bool MountSession::lineFailed() const {
    const int kind = failedStep().kind;
    return kind == failure_kind::Silent || kind == failure_kind::LineGone;
}

// The step's name is collected because the call needs a sink, then dropped: callers here use the
// kind and the code.
FailedStep MountSession::failedStep() const {
    FailedStep step;
    host::TextSink name;
    mount_->refusals().reportLastFailedStep(step, name);
    return step;
}

bool MountSession::linkLost() {
    namespace se = host::serial_error;
    const int error = failedStep().code;
    const bool lost =
        !linked() || error == se::PortVanished || error == se::IoError || error == se::NotOpen;
    // With the driver unlinked but no failed step on record, error is Ok, which would describe no
    // loss; NotLinked is passed instead.
    if (lost) host_->loseLink(error != result::Ok ? error : result::NotLinked);
    return lost;
}

std::string MountSession::failure(int code) const { return host_->describe(code); }

// motionProblem takes no snapshot, so the poll before it is what makes the verdict current; a
// failed poll is returned as the problem. The code for no problem also goes through failure, and
// callers read its empty sentence as leave to start.
std::string MountSession::startProblem(host::MotionKind kind, int axis) {
    host::MountSnapshot now;
    watchLine();
    const int read = host_->poll(now);
    if (read != result::Ok) return failure(read);
    const int problem = host_->motionProblem(kind, axis);
    if (problem == host::motion_problem::SiteUnset)
        return failure(problem) +
               " (give --site LAT LON with --push-time-site, or set it on the hand controller)";
    return failure(problem);
}

}  // namespace tolvane::cli
