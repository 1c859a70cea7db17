// tolvane-alpaca on a loopback port of the system's choice, driven by Alpaca's HTTP
// members as one client (ClientID 1); its going is that last client's disconnect.
// A failure is the ErrorMessage of the reply.
#include <nlohmann/json.hpp>

#include <csignal>
#include <sstream>
#include <thread>

#include "tests/e2e/child_process.h"
#include "tests/hosts/host_driver.h"
#include "tests/hosts/http_exchange.h"
#include "tests/hosts/sim_on_pty.h"

namespace tolvane::hosts {
namespace {

constexpr char Serving[] = "serving telescope 0 on http://";
constexpr auto ReplyWithin = 15s;

class AlpacaDriver : public HostDriver {
public:
    bool start(const std::vector<std::string>& simArguments, std::string& problem) override {
        if (!sim_.start("/tmp/tolvane-hosts-alpaca-", simArguments, problem)) return false;
        server_ = std::make_unique<e2e::ChildProcess>(std::vector<std::string>{
            TOLVANE_ALPACA_PROGRAM, "--port", sim_.device(), "--listen", "127.0.0.1:0",
            "--discovery-port", "0", "--settings", sim_.folder() + "/settings.ini"});
        if (!server_->awaitOutput("/ (", 10s)) {
            problem = "tolvane-alpaca did not serve: " + server_->errorOutput();
            return false;
        }
        const std::string& said = server_->output();
        const std::size_t from = said.find(Serving) + sizeof Serving - 1;
        address_ = said.substr(from, said.find('/', from) - from);
        return true;
    }

    std::string link() override { return failure(put("connected", "Connected=true")); }

    bool gotosNeedTracking() const override { return true; }

    // Tracking first, as an Alpaca client does; a parked mount refuses it, and then
    // its goto says so.
    std::string startGoto(Target target) override {
        put("tracking", "Tracking=true");
        std::ostringstream form;
        form << "RightAscension=" << target.raHours << "&Declination=" << target.decDegrees;
        return failure(put("slewtocoordinatesasync", form.str()));
    }

    std::string gotoWhileSlewing(Target target) override { return startGoto(target); }

    std::string startJog() override {
        const nlohmann::json rates = get("axisrates", "Axis=0");
        if (!rates.contains("Value") || rates["Value"].empty()) return failure(rates);
        // As the server wrote it: a rate must be one of its speeds to the last digit.
        const std::string fastest = rates["Value"].back()["Maximum"].dump();
        return failure(put("moveaxis", "Axis=0&Rate=" + fastest));
    }

    // The first failed read says why; the link counts as lost once Connected is false.
    std::string pullPort() override {
        sim_.signal(SIGUSR1);
        std::string report;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (report.empty()) report = failure(get("rightascension"));
            else if (get("connected").value("Value", true) == false) return report;
            std::this_thread::sleep_for(20ms);  // the pace of the reads, as a client polls
        }
        return "";
    }

    void signalHost(int signal) override { server_->signal(signal); }

    bool awaitHostEnd(std::chrono::milliseconds within) override {
        const e2e::ChildProcess::Ending ended = server_->finish(within);
        output_ = ended.output + ended.error;
        return ended.exited || ended.signal != 0;
    }

    void dropClient() override { put("connected", "Connected=false"); }

    void killHost() override {
        server_->signal(SIGKILL);
        awaitHostEnd(5s);
    }

    void signalSimulator(int signal) override { sim_.signal(signal); }
    std::string wireLog() const override { return sim_.wireLog(); }
    std::string device() const override { return sim_.device(); }
    std::string folder() const override { return sim_.folder(); }
    std::string hostOutput() override {
        return output_.empty() ? server_->output() + server_->errorOutput() : output_;
    }

private:
    nlohmann::json exchange(const std::string& method, const std::string& member,
                            const std::string& form) {
        const std::string withClient = "ClientID=1" + (form.empty() ? "" : "&" + form);
        const HttpReply reply =
            httpExchange(address_, method, "/api/v1/telescope/0/" + member, withClient, ReplyWithin);
        if (reply.status != 200)
            return {{"ErrorNumber", -1},
                    {"ErrorMessage", "HTTP " + std::to_string(reply.status) + " " + reply.body}};
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    nlohmann::json get(const std::string& member, const std::string& form = "") {
        return exchange("GET", member, form);
    }
    nlohmann::json put(const std::string& member, const std::string& form) {
        return exchange("PUT", member, form);
    }

    // "" for a success, else the reply's words.
    static std::string failure(const nlohmann::json& reply) {
        if (!reply.is_object()) return "a reply that is not JSON";
        return reply.value("ErrorNumber", -1) == 0 ? "" : reply.value("ErrorMessage", "");
    }

    SimOnPty sim_;
    std::unique_ptr<e2e::ChildProcess> server_;
    std::string address_;
    std::string output_;
};

}  // namespace

std::unique_ptr<HostDriver> makeAlpacaDriver() { return std::make_unique<AlpacaDriver>(); }

}  // namespace tolvane::hosts
