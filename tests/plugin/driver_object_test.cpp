/*
 * Checks the driver object itself, with no link opened: what its constructor reads, which pointer
 * a capability lookup gives, the fixed line parameters, the stored port name, the two entry points
 * and the destruction of the host's services. DriverRig builds a driver on fakes, and the tests
 * compare what those fakes recorded, such as port calls, mutex locks and the order of destruction.
 * The driver owns the services passed to its constructor, so tests that build one by hand allocate
 * them with new and leave their deletion to the driver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/entry_points.h"
#include "tolvane/x2/result_codes.h"
#include "tests/support/driver_rig.h"

namespace tolvane {
namespace {

using testing::DestructionLog;
using testing::DriverRig;
using testing::FakeTextSink;

// Every driver implements the link interface; the lookup never answers it.
constexpr char LinkCapability[] = "org.x2.LinkInterface/1";

// The names that the fakes log as they are destroyed. The whole vector is compared, so a service
// that is missing, destroyed twice or out of turn fails the test.
const std::vector<std::string> ServiceDestructionOrder = {"serial", "facade", "sleep", "settings",
                                                          "logger", "mutex",  "ticks"};

// Construction must leave the port alone altogether: calls() is empty, so not even an open was
// tried.
TEST(DriverConstruction, StartsUnlinkedWithoutTouchingThePort) {
    DriverRig rig;
    EXPECT_FALSE(rig.mount->guard.linked());
    EXPECT_FALSE(rig.mount->confirmationOpen);
    EXPECT_FALSE(rig.mount->zeroPositionDone);
    EXPECT_FALSE(rig.mount->autoDateTime);
    EXPECT_EQ(rig.mount->openLoopRateIndex, 0);
    EXPECT_EQ(rig.mount->instanceIndex, 7);
    EXPECT_TRUE(rig.serial->calls().empty());
}

// The controller has its port from construction on, before any link. A write-only command waits
// for no answer, so none is scripted here.
TEST(DriverConstruction, ItsControllerTalksThroughTheHostsPort) {
    DriverRig rig;
    rig.mount->controller.sendWriteOnly(":Q#");
    EXPECT_EQ(rig.serial->writes(), std::vector<std::string>{":Q#"});
}

TEST(DriverConstruction, ReadsTheAutomaticDateTimeChoice) {
    // The first row leaves the key out of the store, which must read as off. Any stored value but
    // zero counts as on, so 2 gives true just as 1 does.
    const struct {
        bool stored;
        int value;
        bool expected;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 2, true}};
    for (const auto& c : cases) {
        auto* settings = new testing::FakeSettingsStore;
        if (c.stored) settings->ints[{"Tolvane", "SetDateTimeData"}] = c.value;
        // The services are passed in the order serial, facade, sleep, settings, logger, mutex,
        // ticks. Here the settings store is the one that is present, so reading the choice may
        // depend on no other.
        X2Mount mount(0, nullptr, nullptr, nullptr, settings, nullptr, nullptr, nullptr);
        EXPECT_EQ(mount.autoDateTime, c.expected) << "stored " << c.value;
    }
}

TEST(DriverConstruction, WithoutSettingsStoreTheChoiceStaysOff) {
    DriverRig rig(DriverRig::without(&DriverRig::Options::withSettings));
    EXPECT_FALSE(rig.mount->autoDateTime);
}

TEST(DriverDestruction, DestroysEachServiceOnceInOrderThroughAnyInterface) {
    // The host may hold the driver by any of its interfaces. With several bases, such a pointer
    // can differ from the object's own address, so deletion works only if the interface's
    // destructor is virtual; otherwise the services would not be destroyed as listed.
    const struct {
        const char* through;
        void (*destroy)(X2Mount*);
    } cases[] = {
        {"X2Mount", [](X2Mount* m) { delete m; }},
        {"PulseGuideInterface2", [](X2Mount* m) { delete static_cast<PulseGuideInterface2*>(m); }},
        {"SerialPortParams2Interface",
         [](X2Mount* m) { delete static_cast<SerialPortParams2Interface*>(m); }},
        {"MountDriverInterface", [](X2Mount* m) { delete static_cast<MountDriverInterface*>(m); }},
        {"LinkInterface", [](X2Mount* m) { delete static_cast<LinkInterface*>(m); }},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        // release() gives up the rig's ownership first, so the driver is not deleted a second time
        // when the rig goes.
        c.destroy(rig.mount.release());
        EXPECT_EQ(rig.destroyed, ServiceDestructionOrder) << "destroyed through " << c.through;
    }
}

TEST(DriverDestruction, ToleratesMissingServices) {
    DestructionLog destroyed;
    // All seven services are null, so both the constructor and the destructor have to get through
    // without one.
    auto* mount = new X2Mount(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    delete static_cast<ParkInterface*>(mount);
    EXPECT_TRUE(destroyed.empty());
}

TEST(CapabilityLookup, AnswersEachKnownIdentifierWithItsSubObject) {
    DriverRig rig;
    X2Mount* m = rig.mount.get();
    // The answer travels as void*, which loses the type, so the pointer must already be the
    // address of the exact interface. Hence the cast to the interface before the comparison: the
    // bare driver address would be wrong for bases that lie further into the object. The logger
    // row differs, since it expects the host's own logger. The last row spells its identifier out,
    // which pins the text itself.
    const struct {
        const char* identifier;
        void* expected;
    } cases[] = {
        {capability::SyncMount, static_cast<SyncMountInterface*>(m)},
        {capability::SlewTo, static_cast<SlewToInterface*>(m)},
        {capability::AsymmetricalEquatorial, static_cast<AsymmetricalEquatorialInterface*>(m)},
        {capability::OpenLoopMove, static_cast<OpenLoopMoveInterface*>(m)},
        {capability::NeedsRefraction, static_cast<NeedsRefractionInterface*>(m)},
        {capability::TrackingRates, static_cast<TrackingRatesInterface*>(m)},
        {capability::Park, static_cast<ParkInterface*>(m)},
        {capability::Unpark, static_cast<UnparkInterface*>(m)},
        {capability::ModalSettingsDialog, static_cast<ModalSettingsDialogInterface*>(m)},
        {capability::GuiEvent, static_cast<X2GUIEventInterface*>(m)},
        {capability::SerialPortParams2, static_cast<SerialPortParams2Interface*>(m)},
        {capability::DriverSlewsToParkPosition,
         static_cast<DriverSlewsToParkPositionInterface*>(m)},
        {capability::HardwareInfo, static_cast<HardwareInfoInterface*>(m)},
        {capability::DriverInfo, static_cast<DriverInfoInterface*>(m)},
        {capability::Logger, static_cast<LoggerInterface*>(rig.logger)},
        {"PulseGuideInterface2", static_cast<PulseGuideInterface2*>(m)},
    };
    for (const auto& c : cases) {
        // A value that is neither null nor a real object, so a lookup that returns 0 without
        // writing its answer is caught.
        void* answer = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(m->lookupCapability(c.identifier, &answer), 0);
        EXPECT_EQ(answer, c.expected) << c.identifier;
    }
}

// Identifiers match only as a whole and with exact case. An unknown one is no error: the lookup
// still returns 0, and the null answer alone tells the caller.
TEST(CapabilityLookup, UnknownIdentifiersGiveNullAndZero) {
    DriverRig rig;
    std::string upper = capability::SlewTo;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The shortened text would pass a comparison of prefixes; the one with a trailing space would
    // pass a comparison that stops at the known identifier's length.
    const std::string truncated = std::string(capability::Park).substr(0, 10);
    const std::string extended = std::string(capability::Park) + " ";
    for (const char* identifier : {upper.c_str(), "", truncated.c_str(), extended.c_str(),
                                   LinkCapability, "pulseguideinterface2"}) {
        void* answer = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(rig.mount->lookupCapability(identifier, &answer), 0);
        EXPECT_EQ(answer, nullptr) << '"' << identifier << '"';
    }
}

// A known identifier without an object behind it looks to the host just like an unknown one: 0 and
// null.
TEST(CapabilityLookup, LoggerIsNullWhenTheHostGaveNone) {
    DriverRig rig(DriverRig::without(&DriverRig::Options::withLogger));
    void* answer = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(rig.mount->lookupCapability(capability::Logger, &answer), 0);
    EXPECT_EQ(answer, nullptr);
}

TEST(CapabilityLookup, IdentifiersAreDistinct) {
    // Held as std::string so that the texts are compared, not the addresses of the literals.
    const std::vector<std::string> all = {capability::SyncMount,
                                          capability::SlewTo,
                                          capability::AsymmetricalEquatorial,
                                          capability::OpenLoopMove,
                                          capability::NeedsRefraction,
                                          capability::TrackingRates,
                                          capability::Park,
                                          capability::Unpark,
                                          capability::ModalSettingsDialog,
                                          capability::GuiEvent,
                                          capability::SerialPortParams2,
                                          capability::DriverSlewsToParkPosition,
                                          capability::HardwareInfo,
                                          capability::DriverInfo,
                                          capability::Logger,
                                          capability::PulseGuide2,
                                          LinkCapability};
    // Starting at i + 1 compares each pair once and no entry with itself: 17 identifiers make 136
    // comparisons.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
}

TEST(SerialParameters, AreFixedAtTheMountsLine) {
    DriverRig rig;
    SerialPortParams2Interface& params = *rig.mount;
    // The setters are called first with values the mount does not use. They must have no effect:
    // 9600 goes in and 115200 still comes out.
    params.setBaudRate(9600);
    params.setParity(2);
    params.setDataBits(7);
    EXPECT_EQ(params.baudRate(), 115200);
    EXPECT_TRUE(params.baudRateFixed());
    EXPECT_EQ(params.parity(), 0);
    EXPECT_TRUE(params.parityFixed());
    EXPECT_EQ(params.dataBits(), 8);
    EXPECT_TRUE(params.dataBitsFixed());
    EXPECT_EQ(params.stopBits(), 1);
    EXPECT_TRUE(params.stopBitsFixed());
    EXPECT_EQ(params.flowControl(), 0);
    EXPECT_TRUE(params.flowControlFixed());
    EXPECT_EQ(rig.mount->deviceKind(), 1);
    EXPECT_FALSE(rig.mount->mountOption());
    // These answers are constants, so none of them may take the host's mutex.
    EXPECT_EQ(rig.mutex->locks, 0);
}

TEST(PortName, ReportsTheStoredNameOrCom1) {
    {
        DriverRig rig;
        FakeTextSink sink;
        rig.mount->reportPortName(sink);
        // Nothing is stored yet, so the default name is given.
        EXPECT_EQ(sink.text, "COM1");
        rig.mount->storePortName("/dev/ttyUSB0");
        EXPECT_EQ((rig.settings->texts[{"Tolvane", "PortName"}]), "/dev/ttyUSB0");
        rig.mount->reportPortName(sink);
        EXPECT_EQ(sink.text, "/dev/ttyUSB0");
        EXPECT_EQ(rig.mutex->locks, 0);
    }
    {
        DriverRig rig(DriverRig::without(&DriverRig::Options::withSettings));
        FakeTextSink sink;
        // With no settings store the name has nowhere to go. It is dropped quietly, and the next
        // report gives COM1, not COM7.
        rig.mount->storePortName("COM7");
        rig.mount->reportPortName(sink);
        EXPECT_EQ(sink.text, "COM1");
    }
}

TEST(PortName, AThrowingSettingsStoreDoesNotEscape) {
    DriverRig rig;
    rig.settings->throwOnRead = true;
    FakeTextSink sink;
    // The host calls this across the plug-in boundary, so an exception from its store must end
    // inside the driver. What the sink then holds is not checked.
    EXPECT_NO_THROW(rig.mount->reportPortName(sink));
}

TEST(EntryPoints, NameThePlugInKind) {
    FakeTextSink sink;
    EXPECT_EQ(sbPlugInName2(&sink), 0);
    EXPECT_EQ(sink.text, "Mount Plug In Version 1.0");
}

TEST(EntryPoints, FactoryHandsOutTheDriverAsMountDriverInterface) {
    // No rig here, so the test keeps its own log and hands it to each fake, the serial peer
    // included.
    DestructionLog destroyed;
    auto* serial = new testing::ScriptedSerialPeer;
    serial->recordDestructionIn(&destroyed);
    MountDriverInterface* driver = reinterpret_cast<MountDriverInterface*>(0x1);
    const int index = 3;
    ASSERT_EQ(
        sbPlugInFactory2("host", index, serial, new testing::FakeFacade(&destroyed),
                         new testing::FakeSleepService(&destroyed),
                         new testing::FakeSettingsStore(&destroyed),
                         new testing::FakeLogger(&destroyed), new testing::FakeIoMutex(&destroyed),
                         new testing::FakeTickService(&destroyed), &driver),
        0);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->deviceKind(), 1);
    EXPECT_EQ(dynamic_cast<X2Mount*>(driver)->instanceIndex, 3);
    EXPECT_TRUE(serial->calls().empty());
    // Deleted through the interface pointer the factory gave, as a host would do it.
    delete driver;
    EXPECT_EQ(destroyed, ServiceDestructionOrder);
}

}  // namespace
}  // namespace tolvane
