// The plug-in loaded in two steps, over a port a host wraps (tolvane's exchange log).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/plugin_mount.h"
#include "host/posix_serial_port.h"
#include "tests/support/fake_settings_store.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/settings_keys.h"

namespace tolvane::host {
namespace {

// Passes every call on, counting the opens.
class CountingPort final : public SerialIoInterface {
public:
    // Takes over the wrapped port but only borrows the counter, so open() must not be called once
    // the caller's int is gone.
    CountingPort(std::unique_ptr<SerialIoInterface> port, int& opens)
        : port_(std::move(port)), opens_(opens) {}
    int open(const char* name, int& baud, int& parity, const char* options) override {
        ++opens_;
        return port_->open(name, baud, parity, options);
    }
    int close() override { return port_->close(); }
    int postWrite() override { return port_->postWrite(); }
    int preWrite() override { return port_->preWrite(); }
    int read(char* buffer, int wanted, int& received, int& timeoutMs) override {
        return port_->read(buffer, wanted, received, timeoutMs);
    }
    int write(const char* buffer, int& count, int& written) override {
        return port_->write(buffer, count, written);
    }

private:
    std::unique_ptr<SerialIoInterface> port_;
    // A reference, because the wrapper is moved into the mount and the test can no longer ask it
    // for a count.
    int& opens_;
};

TEST(PluginMountInTwoSteps, TheWrappedPortCarriesTheLinkAndItsFailureStillNamesTheDevice) {
    const std::string device = "/nonexistent/tolvane-port";
    std::string problem;
    std::unique_ptr<PluginMount> mount = PluginMount::load(TOLVANE_LIBRARY_PATH, problem);
    ASSERT_NE(mount, nullptr) << problem;
    EXPECT_EQ(mount->pluginPath(), TOLVANE_LIBRARY_PATH);

    auto settings = std::make_unique<testing::FakeSettingsStore>();
    // The device path reaches the mount only through this store; the test hands it over nowhere
    // else.
    settings->texts[{SettingsSection, PortNameKey}] = device;
    HostServices services;
    services.settings = std::move(settings);
    int opens = 0;
    auto port = std::make_unique<PosixSerialPort>();
    // Taken before the move below, which leaves port null. start() gets this pointer beside the
    // wrapper, which owns the port.
    PosixSerialPort* wrapped = port.get();
    services.serial = std::make_unique<CountingPort>(std::move(port), opens);
    ASSERT_TRUE(mount->start(std::move(services), problem, wrapped)) << problem;

    // The device does not exist, so the link has to fail. The counter then shows that the attempt
    // went through the wrapper, and lastRefusal() must still hold the path, which openLink()'s
    // number cannot carry.
    EXPECT_NE(mount->driver().openLink(), result::Ok);
    EXPECT_GE(opens, 1) << "the link went round the wrapper";
    EXPECT_NE(mount->lastRefusal().find(device), std::string::npos) << mount->lastRefusal();
}

TEST(PluginMountInTwoSteps, ALibraryThatCannotBeLoadedIsSaidAtTheFirstStep) {
    std::string problem;
    // A failed load gives a null mount and puts the reason, path included, into problem.
    EXPECT_EQ(PluginMount::load("/nonexistent/libTolvane.so", problem), nullptr);
    EXPECT_NE(problem.find("/nonexistent/libTolvane.so"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tolvane::host
