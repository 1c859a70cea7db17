// The setup page in headless Chromium, driven through chromedriver by
// page_driver.py, against tolvane-alpaca linked to tolvane-sim: what a click
// sends to the mount, as the simulator's wire log has it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sim/wire_log.h"
#include "tests/e2e/child_process.h"

namespace tolvane::browser {
namespace {

using namespace std::chrono_literals;
using e2e::ChildProcess;
using nlohmann::json;

// How long a child process may take to come up or to end. The browser is given three times this,
// 30 s.
constexpr auto StartsWithin = 10s;
// How long step() waits for the end of one answer. Running out of it marks the test as failed but
// does not stop it.
constexpr auto StepEndsWithin = 40s;

// Every command the host sent, in order (the simulator's notes left out).
std::vector<std::string> hostCommands(const std::string& wireLog) {
    // The log file is read again on each call, so a caller can note the size of the list, act, and
    // take what lies beyond that size as the effect of the action.
    std::vector<std::string> commands;
    for (const sim::WireLogLine& line : sim::readWireLog(wireLog))
        if (line.fromHost && !line.bytes.empty()) commands.push_back(line.bytes);
    return commands;
}

// A file that cannot be opened gives "", so a search in the text of a settings file not yet
// written finds nothing.
std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives each test its own folder, simulator and server, while one browser and its step count serve
// the whole suite. A test calls start() first, which leaves the setup page open, then drives the
// page through step() or submit(). A request goes to the page driver as a line of JSON, the page
// calls the server, the server talks to the simulator's device, and the simulator writes the wire
// log that hostCommands() reads back. Checks therefore look at both ends: what the page answered
// and what reached the mount.
class SetupPage : public testing::Test {
protected:
    // One browser for the suite: it is the slow part to start.
    static void SetUpTestSuite() {
        // The input is kept open because step() goes on writing requests to this process for as
        // long as the suite runs.
        browser_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TOLVANE_SYSTEM_PYTHON, TOLVANE_PAGE_DRIVER, "--chromium",
                                     TOLVANE_CHROMIUM, "--chromedriver", TOLVANE_CHROMEDRIVER},
            ChildProcess::KeepInputOpen{});
        ASSERT_TRUE(browser_->awaitOutput("{\"ready\": true}\n", StartsWithin * 3))
            << browser_->output();
    }
    static void TearDownTestSuite() {
        // The pointer is null when the suite's set-up did not get as far as making the process.
        if (browser_) browser_->finish(StartsWithin);
        browser_.reset();
    }

    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/tolvane-browser-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        wireLog_ = folder_ + "/wire.log";
        settings_ = folder_ + "/settings.ini";
    }
    void TearDown() override {
        // The server goes before the simulator whose device it uses, and the folder goes last
        // because it holds the wire log and the settings of both.
        server_.reset();
        sim_.reset();
        // With an error code, remove_all reports a failed removal here instead of throwing out of
        // the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Called by each test rather than by SetUp(), so that a test can hand the simulator its own
    // options. The simulator has to run first: the first line it prints is the device that the
    // server is given as its port.
    void start(std::vector<std::string> simOptions = {}) {
        std::vector<std::string> sim{TOLVANE_SIM_PROGRAM, "--wire-log", wireLog_};
        sim.insert(sim.end(), simOptions.begin(), simOptions.end());
        sim_ = std::make_unique<ChildProcess>(sim);
        const std::string device = sim_->firstLine(StartsWithin);
        ASSERT_FALSE(device.empty()) << "tolvane-sim printed no device";
        // Listening on port 0 lets the system pick a free port, so the real address is known only
        // from what the server prints.
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            TOLVANE_ALPACA_PROGRAM, "--port", device, "--listen", "127.0.0.1:0",
            "--discovery-port", "0", "--settings", settings_});
        ASSERT_TRUE(server_->awaitOutput("serving telescope 0 on http://", StartsWithin))
            << server_->errorOutput();
        // "… serving telescope 0 on http://127.0.0.1:PORT/ (…)"
        const std::string& said = server_->output();
        const std::size_t at = said.find("http://");
        origin_ = said.substr(at, said.find('/', at + 7) - at);
        ASSERT_EQ(step({{"open", origin_ + "/setup/v1/telescope/0/setup"}})["title"],
                  "Tolvane: mount setup");
    }

    // One step of the page driver, and its answer.
    static json step(const json& request) {
        // dump() without an indent puts the request on a single line, so the line break marks its
        // end.
        EXPECT_TRUE(browser_->sendInput(request.dump() + "\n"));
        // This count must keep pace with the driver's own numbering, so every request to the
        // browser has to go through step().
        const std::string number = std::to_string(++steps_);
        const std::string head = "{\"step\": " + number + ",";
        // The browser's output keeps the answers of earlier steps, so the number is matched with
        // what surrounds it: the line break after "end 1" and the comma after "step 1" keep step 1
        // from matching step 12.
        if (!browser_->awaitOutput("\nend " + number + "\n", StepEndsWithin)) {
            ADD_FAILURE() << request.dump() << ": no answer";
            return json::object();
        }
        const std::string& out = browser_->output();
        const std::size_t begin = out.find(head);
        // The answer is the one line that begins with head. With exceptions turned off, text that
        // is not JSON gives a discarded value instead of a throw.
        const json answer =
            json::parse(out.substr(begin, out.find('\n', begin) - begin), nullptr, false);
        // An error told by the driver fails the test here, so callers need to check only the
        // results they care about.
        EXPECT_FALSE(answer.contains("error")) << request.dump() << ": " << answer.dump();
        return answer;
    }

    // Sends a form by its action name. The answer's "done" tells whether the action succeeded and
    // "answer" holds the words shown; forms that are only a button need no fields.
    json submit(const std::string& action, const json& fields = json::object()) {
        return step({{"submit", action}, {"fields", fields}});
    }

    std::string folder_;
    std::string wireLog_;
    std::string settings_;
    std::string origin_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<ChildProcess> server_;
    // Static because they outlive each test: the browser keeps running, and its step numbers run
    // on, from one test to the next.
    static std::unique_ptr<ChildProcess> browser_;
    static int steps_;
};

std::unique_ptr<ChildProcess> SetupPage::browser_;
int SetupPage::steps_ = 0;

TEST_F(SetupPage, EachFormSendsItsCommandsAndAValueOutOfRangeSendsNothing) {
    start();
    ASSERT_TRUE(submit("connect")["done"]);
    // Angles go out in 0.01 arcsecond, 360,000 to the degree: azimuth 180 becomes 064800000 and
    // latitude 45.5 becomes +16380000. The refused rows with two fields use the shorter heads
    // ":SP" and ":SL", so that the valid field of the pair must not be sent either.
    const struct {
        const char* action;
        json fields;
        bool done;
        const char* answerHolds;
        const char* sent;  // the command the mount must get; null: none of head
        const char* head;  // the commands of this form
    } cases[] = {
        {"altitude-limit", {{"degrees", "30"}}, true, "30°", ":SAL+30#", ":SAL"},
        {"altitude-limit", {{"degrees", "95"}}, false,
         "altitude limit 95 is not a whole number of degrees from -89 to 89", nullptr, ":SAL"},
        {"altitude-limit", {{"degrees", "ten"}}, false, "is not a whole number", nullptr, ":SAL"},
        {"meridian", {{"treatment", "flip"}, {"degrees", "10"}}, true, "flip 10°", ":SMT110#",
         ":SMT"},
        {"meridian", {{"treatment", "stop"}, {"degrees", "100"}}, false,
         "degrees past the meridian 100", nullptr, ":SMT"},
        {"park-position", {{"azimuth", "180"}, {"altitude", "30"}}, true, "azimuth 180°",
         ":SPA064800000#", ":SPA"},
        {"park-position", {{"azimuth", "361"}, {"altitude", "30"}}, false,
         "azimuth 361 is not a number of degrees from 0 to 360", nullptr, ":SP"},
        {"push-site", {{"latitude", "45.5"}, {"longitude", "7.25"}}, true, "45.5°",
         ":SLA+16380000#", ":SLA"},
        {"push-site", {{"latitude", "91"}, {"longitude", "7.25"}}, false, "latitude 91",
         nullptr, ":SL"},
        {"zero-search", json::object(), true, "searches", ":MSH#", ":MSH"},
        {"push-time", json::object(), true, "time was sent", ":SUT", ":SUT"},
        {"flats", json::object(), true, "straight up", ":MSS#", ":MSS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.fields.dump());
        // The log grows over all rows, so only the commands after this count belong to the row at
        // hand.
        const std::size_t before = hostCommands(wireLog_).size();
        const json answer = submit(c.action, c.fields);
        EXPECT_EQ(answer["done"], c.done);
        EXPECT_NE(answer.value("answer", "").find(c.answerHolds), std::string::npos)
            << answer.dump();
        const std::vector<std::string> all = hostCommands(wireLog_);
        const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
        // Counts by prefix, which lets ":SUT" match a command whose digits depend on the current
        // time.
        const auto match = [&](const char* text) {
            return std::count_if(sent.begin(), sent.end(), [&](const std::string& command) {
                return command.rfind(text, 0) == 0;
            });
        };
        // Exactly one, so a form that sends its command twice fails as well.
        if (c.sent != nullptr) EXPECT_EQ(match(c.sent), 1);
        else EXPECT_EQ(match(c.head), 0);
    }
}

TEST_F(SetupPage, TheMountsRefusalIsShownInThePluginsWords) {
    start({"--fault", "refuse@:SAL"});
    ASSERT_TRUE(submit("connect")["done"]);
    // 20 degrees is within the form's range, so the value passes the page's check and the refusal
    // comes from the mount.
    const json answer = submit("altitude-limit", {{"degrees", "20"}});
    EXPECT_EQ(answer["done"], false);
    EXPECT_EQ(answer["answer"],
              "setting the altitude limit failed: the mount refused the altitude limit");
}

TEST_F(SetupPage, NoFormReachesAMountThatIsNotConnected) {
    start();
    const json answer = submit("zero-goto");
    EXPECT_EQ(answer["done"], false);
    EXPECT_EQ(answer["answer"], "going to the zero position failed: the mount is not connected");
    // The whole log must be empty: starting the server and opening the page send nothing to the
    // mount either.
    EXPECT_EQ(hostCommands(wireLog_), std::vector<std::string>{});
}

TEST_F(SetupPage, ThePortIsStoredOnlyWhileNoClientIsConnected) {
    start();
    ASSERT_TRUE(submit("connect")["done"]);
    const json refused = submit("port", {{"port", "/dev/ttyUSB7"}});
    EXPECT_EQ(refused["done"], false);
    EXPECT_NE(refused["answer"].get<std::string>().find("while a client is connected"),
              std::string::npos);
    // The refusal must hold in the settings file too, not just in the answer.
    EXPECT_EQ(fileText(settings_).find("/dev/ttyUSB7"), std::string::npos);

    ASSERT_TRUE(submit("disconnect")["done"]);
    // An empty port is refused even with no client connected.
    EXPECT_EQ(submit("port", {{"port", ""}})["done"], false);
    const json stored = submit("port", {{"port", "/dev/ttyUSB7"}});
    EXPECT_EQ(stored["done"], true);
    EXPECT_NE(fileText(settings_).find("PortName=/dev/ttyUSB7"), std::string::npos);
    EXPECT_NE(stored["answer"].get<std::string>().find("command line"), std::string::npos)
        << "--port still wins for this run";
}

TEST_F(SetupPage, TheLightsTurnGoodToSlewWhenTheZeroIsConfirmed) {
    start();
    EXPECT_EQ(step({{"text", {"verdict"}}})["texts"]["verdict"], "the mount is not connected");
    ASSERT_TRUE(submit("connect")["done"]);
    // The lights follow the mount's status with a delay, so the test waits for the class instead
    // of reading it once.
    EXPECT_TRUE(step({{"await", "light-site"}, {"class", "on"}})["held"]);
    EXPECT_TRUE(step({{"await", "light-zero"}, {"class", "off"}})["held"]);
    EXPECT_EQ(step({{"text", {"verdict"}}})["texts"]["verdict"],
              "Do Not Slew: the zero position is not confirmed since the link");
    // Explained where it is shown: what it means to Alpaca clients, and how to reach Good.
    const json said = step({{"text", {"verdict-help", "mount", "gps", "time-source"}}})["texts"];
    const std::string help = said["verdict-help"];
    EXPECT_NE(help.find("does not block Alpaca clients"), std::string::npos) << help;
    EXPECT_NE(help.find("To reach \u201cGood to Slew\u201d: press \"Search for zero\""),
              std::string::npos) << help;
    // The status in sentences.
    const struct {
        const char* id;
        const char* sentence;
    } sentences[] = {
        {"mount", "Mount: stopped at its zero position."},
        {"gps", "GPS: working, no fix yet."},  // the simulator's default
        {"time-source", "Clock set from: "},
    };
    // Only the start of each sentence is compared, which leaves open where the clock was set from.
    for (const auto& line : sentences)
        EXPECT_EQ(said[line.id].get<std::string>().rfind(line.sentence, 0), 0u) << said.dump();

    // The page asks first, as the dialog does; a "no" sends nothing.
    EXPECT_EQ(step({{"submit", "zero-confirm"}, {"confirm", false}})["done"], false);
    EXPECT_TRUE(step({{"await", "light-zero"}, {"class", "off"}})["held"]);
    EXPECT_EQ(step({{"submit", "zero-confirm"}, {"confirm", true}})["done"], true);
    EXPECT_TRUE(step({{"await", "light-zero"}, {"class", "on"}})["held"]);
    EXPECT_TRUE(step({{"await", "verdict"}, {"class", "good"}})["held"]);
    EXPECT_EQ(step({{"text", {"verdict"}}})["texts"]["verdict"], "Good to Slew");

    // Everything the page loaded came from the server itself.
    const json loaded = step({{"resources", true}});
    // An empty list would let the loop below pass without checking a single address.
    ASSERT_FALSE(loaded.value("urls", json::array()).empty());
    for (const json& url : loaded["urls"])
        EXPECT_EQ(url.get<std::string>().rfind(origin_ + "/", 0), 0u) << url;
}


// Alpaca's value of a member, asked from the page as its own script would.
double memberValue(const json& answer) {
    const json& body = answer.value("body", json::object());
    // An answer without a body or an ErrorNumber counts as -1 and fails here.
    EXPECT_EQ(body.value("ErrorNumber", -1), 0) << answer.dump();
    const json& value = body.value("Value", json());
    // Booleans become 1.0 or 0.0, so "tracking" can go through the same numeric comparison as the
    // angles.
    return value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
}

TEST_F(SetupPage, StopEndsASlewAndAParkAndThePositionIsTheMounts) {
    start({"--slew-speed", "1"});
    ASSERT_TRUE(submit("connect")["done"]);
    // What the host sent from a point on, its polls' queries left out.
    const auto commandsFrom = [&](std::size_t from) {
        // Status polls may fall between any two commands; dropping whatever begins with ":G"
        // leaves a list that can be compared exactly, order included.
        const std::vector<std::string> all = hostCommands(wireLog_);
        std::vector<std::string> sent;
        for (auto it = all.begin() + static_cast<long>(from); it != all.end(); ++it)
            if (it->rfind(":G", 0) != 0) sent.push_back(*it);
        return sent;
    };
    const std::vector<std::string> stops{":Q#", ":qR#", ":qD#"};
    const struct {
        const char* name;
        json start;  // a form of the page, or a request of a client
        const char* shown;
    } motions[] = {
        {"flats slew", {{"submit", "flats"}, {"fields", json::object()}}, "straight up"},
        {"park", {{"fetch", "/api/v1/telescope/0/park"}, {"method", "PUT"},
                  {"form", {{"ClientID", "5"}}}}, "parking"},
    };
    for (const auto& motion : motions) {
        SCOPED_TRACE(motion.name);
        step(motion.start);
        // The stop must meet a motion that is under way, so the page has to show it first.
        EXPECT_TRUE(step({{"await_text", "slewing"}, {"holds", motion.shown}})["held"]);
        // Counted after the motion has begun, so the commands that started it are not taken for
        // part of the stop.
        const std::size_t before = hostCommands(wireLog_).size();
        const json stopped = submit("stop");
        EXPECT_EQ(stopped["done"], true) << stopped.dump();
        EXPECT_EQ(commandsFrom(before), stops);
        // The next motion starts only once the page shows that this one has ended.
        EXPECT_TRUE(step({{"await_text", "slewing"}, {"holds", "no"}})["held"]);
    }

    // What the page shows is what Alpaca's members say.
    const struct {
        const char* id;
        const char* member;
        // The page's values and the members are read one after the other while the sky turns. For
        // a mount standing still, 0.01 h of right ascension is about 36 s of turning, and 0.1
        // degree about 24 s.
        double tolerance;
    } shown[] = {
        {"ra", "rightascension", 0.01}, {"dec", "declination", 0.01},
        {"alt", "altitude", 0.1},       {"az", "azimuth", 0.1},
        {"tracking", "tracking", 0.0},
    };
    const json values = step({{"values", {"ra", "dec", "alt", "az", "pier", "tracking"}}})["values"];
    for (const auto& item : shown) {
        SCOPED_TRACE(item.id);
        const json answer = step({{"fetch", std::string("/api/v1/telescope/0/") + item.member}});
        // Checked first because turning a JSON value that is not a string into one throws.
        ASSERT_TRUE(values[item.id].is_string()) << values.dump();
        const std::string text = values[item.id];
        const double onPage = text == "true" ? 1.0 : text == "false" ? 0.0 : std::stod(text);
        EXPECT_NEAR(onPage, memberValue(answer), item.tolerance);
    }
    const double pier = memberValue(step({{"fetch", "/api/v1/telescope/0/sideofpier"}}));
    // 1 stands for west; any other value is expected to show as east.
    EXPECT_EQ(values["pier"], pier == 1.0 ? "west" : "east");
    const json texts = step({{"text", {"ra", "dec", "pier"}}})["texts"];
    EXPECT_NE(texts["ra"].get<std::string>().find('h'), std::string::npos) << texts.dump();
    EXPECT_NE(texts["dec"].get<std::string>().find("°"), std::string::npos) << texts.dump();
    EXPECT_NE(texts["pier"].get<std::string>().find("pier"), std::string::npos) << texts.dump();
}

TEST_F(SetupPage, TheSiteFieldsShowTheSiteTheMountHolds) {
    // Not this computer's: the mount's own, as its hand controller or GPS set it.
    start({"--latitude", "-33.5", "--longitude", "151.25"});
    ASSERT_TRUE(submit("connect")["done"]);
    // start() opened the page before the mount was connected, so it is loaded again to show the
    // site the mount holds.
    step({{"open", origin_ + "/setup/v1/telescope/0/setup"}});
    const json fields = step({{"fields", "push-site"}})["fields"];
    // std::stod throws on an empty string, so empty fields end the test here with the fields
    // printed.
    ASSERT_FALSE(fields.value("latitude", "").empty()) << fields.dump();
    ASSERT_FALSE(fields.value("longitude", "").empty()) << fields.dump();
    EXPECT_NEAR(std::stod(fields.value("latitude", "")), -33.5, 1e-6);
    // The longitude is compared with Alpaca's own member, so the page and the clients must agree
    // on its value and sign.
    const double longitude = memberValue(step({{"fetch", "/api/v1/telescope/0/sitelongitude"}}));
    EXPECT_NEAR(std::stod(fields.value("longitude", "")), longitude, 1e-6);
}

}  // namespace
}  // namespace tolvane::browser
