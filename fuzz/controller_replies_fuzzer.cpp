// Replies of any length and content, fed through the scripted serial peer into
// every controller operation that reads one. Nothing may crash or read out of
// bounds, every text handed out must stay terminated inside its buffer, and every
// result must be one of the driver's codes or the serial error the peer gave.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "protocol/mount_controller.h"
#include "tests/support/manual_counter.h"
#include "tests/support/scripted_serial_peer.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/settings_keys.h"
#include "tests/support/preset_state.h"

namespace {

using tolvane::MountController;
using tolvane::testing::ScriptedReply;
using tolvane::testing::ScriptedSerialPeer;

// Every command the operations below send with their fixed arguments.
constexpr const char* CommandsAnswered[] = {
    ":MountInfo#",
    ":RT3#",
    ":GMT#",
    ":GAL#",
    ":GLS#",
    ":GEP#",
    ":FW1#",
    ":FW2#",
    ":GPC#",
    ":GUT#",
    ":SRA064800000#",
    ":Sd-16380000#",
    ":MS1#",
    ":CM#",
    ":Q#",
    ":ST0#",
    ":MP1#",
    ":MP0#",
    ":SR7#",
    ":qR#",
    ":RT1#",
    ":RR09335#",
    ":RT4#",
    ":SLA+16380000#",
    ":SLO-25650000#",
    ":SUT0730555200000#",
    ":SPA064800000#",
    ":SPH10800000#",
};

// The driver's own codes; anything else must be an error the peer handed out.
namespace result = tolvane::result;
const std::set<int> DriverCodes = {result::Ok,
                                   result::Refused,
                                   result::ReplyTooShort,
                                   result::ReplyGarbled,
                                   result::MountNotResponding,
                                   result::CommandFailed,
                                   result::LocationNotSet,
                                   result::SlewRejected,
                                   result::MountSlewing,
                                   result::MountParked,
                                   result::OtherAxisAtAnotherSpeed};

// The allowed serial errors are those scripted for this one input, so an error number the peer was
// never given counts as a finding. Aborting makes libFuzzer report the input and save it.
void expectCode(int code, const std::set<int>& serialErrors, const char* operation) {
    if (DriverCodes.count(code) || serialErrors.count(code)) return;
    std::fprintf(stderr, "%s returned %d, neither a driver code nor a serial error\n", operation,
                 code);
    std::abort();
}

// Searches only the given size, so the check itself cannot run past an unterminated buffer as
// strlen would.
void expectTerminated(const char* text, std::size_t size, const char* operation) {
    if (std::memchr(text, '\0', size) != nullptr) return;
    std::fprintf(stderr, "%s left its text unterminated\n", operation);
    std::abort();
}

// Draws one reply of at most 300 bytes and notes each error it carries in serialErrors, so that
// expectCode accepts that number later. An error left out of the set would be reported as a wrong
// result of the controller.
ScriptedReply fuzzedReply(FuzzedDataProvider& input, std::set<int>& serialErrors) {
    ScriptedReply reply;
    reply.bytes = input.ConsumeRandomLengthString(300);
    // One value in sixteen adds a read error, and below one in thirty-two a write error, so most
    // replies get as far as the parsing. A provider that has run out returns the lower bound, 0,
    // so the replies drawn after that point carry both errors.
    if (input.ConsumeIntegralInRange<int>(0, 15) == 0) {
        reply.readError = input.ConsumeIntegral<int>();
        serialErrors.insert(reply.readError);
    }
    if (input.ConsumeIntegralInRange<int>(0, 31) == 0) {
        reply.writeError = input.ConsumeIntegral<int>();
        serialErrors.insert(reply.writeError);
    }
    return reply;
}

}  // namespace

// Scripts the peer completely, connects the controller to it, then runs the operations in a fixed
// sequence on that one controller, so what one reply leaves in its state is there for the next
// operation. Peer, counter and controller are local, which lets each input start afresh and a
// saved one replay alike.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ScriptedSerialPeer peer;
    std::set<int> serialErrors;
    // A first answer, then a standing one for every later exchange of the command.
    for (const char* command : CommandsAnswered) {
        // Replies are drawn in the order of CommandsAnswered, so adding or moving an entry there
        // changes what the bytes of a saved input mean.
        peer.answerNext(command, fuzzedReply(input, serialErrors));
        peer.answer(command, fuzzedReply(input, serialErrors));
    }
    if (input.ConsumeBool()) peer.injectStale(input.ConsumeRandomLengthString(64));

    tolvane::testing::ManualCounter counter;
    // Peer and controller share this counter, so the controller's time comes from the test and not
    // from the wall clock.
    peer.advanceOnTimeout(&counter);
    MountController controller(counter);
    controller.setSerial(&peer);
    expectCode(controller.connect(tolvane::DefaultPortName), serialErrors, "connect");
    // The queries below run whatever the handshake said.
    tolvane::testing::presetState(controller).connected = true;

    expectCode(controller.getStatus(), serialErrors, "getStatus");
    double ra = 0.0, dec = 0.0;
    expectCode(controller.getRaDec(ra, dec, true), serialErrors, "getRaDec");
    int treatment = 0, degrees = 0, limit = 0;
    expectCode(controller.getMeridianTreatment(treatment, degrees), serialErrors,
               "getMeridianTreatment");
    expectCode(controller.getAltitudeLimit(limit), serialErrors, "getAltitudeLimit");

    char model[tolvane::ReplyBufferSize];
    // Filled with non-zero bytes, so zeros left over from the initialisation cannot pass for a
    // terminator. Only the last byte starts as one; the check fails when the call overwrites it
    // and leaves no other zero.
    std::memset(model, 'x', sizeof model);
    model[sizeof model - 1] = '\0';
    if (controller.getModel(model) == 0) expectTerminated(model, sizeof model, "getModel");
    // The reference keeps the array type, so sizeof below gives the array's size; a plain auto
    // would decay to a pointer.
    const auto& modelCode = controller.state().modelCode;
    expectTerminated(modelCode, sizeof modelCode, "modelCode");
    char firmware[tolvane::ReplyBufferSize] = {};
    expectCode(controller.getFirmware(firmware), serialErrors, "getFirmware");
    // Checked whatever the result was, so a failed call must leave the buffer terminated too.
    expectTerminated(firmware, sizeof firmware, "getFirmware");

    double azimuth = 0.0, altitude = 0.0;
    expectCode(controller.getParkPosition(azimuth, altitude), serialErrors, "getParkPosition");
    // Room for a sign, three digits and the terminator, as in "+480".
    char offset[5] = {};
    bool daylightSaving = false;
    expectCode(controller.getUtcOffsetAndDst(offset, daylightSaving), serialErrors,
               "getUtcOffsetAndDst");
    expectTerminated(offset, sizeof offset, "getUtcOffsetAndDst");

    bool parked = false, valid = false, tracking = false;
    // Moves the controller's clock on without waiting, so isParked is not asked at the same
    // instant as the reads before it.
    counter.advanceSeconds(3.0);
    expectCode(controller.isParked(parked), serialErrors, "isParked");
    controller.isLocationValid(valid);
    double raRate = 0.0, decRate = 0.0;
    counter.advanceSeconds(3.0);
    expectCode(controller.currentTrackingRate(tracking, raRate, decRate), serialErrors,
               "currentTrackingRate");

    // The fixed arguments must give the commands listed in CommandsAnswered, in hundredths of an
    // arcsecond: 12 hours are 180 degrees, times 360000 is 64800000, hence ":SRA064800000#", and
    // -45.5 degrees give ":Sd-16380000#". Other values here need other entries there.
    expectCode(controller.startSlew(12.0, -45.5), serialErrors, "startSlew");
    expectCode(controller.syncTo(12.0, -45.5), serialErrors, "syncTo");
    expectCode(controller.abortSlew(), serialErrors, "abortSlew");
    expectCode(controller.selectTrackingRate(true, false, 1.0, 0.0), serialErrors,
               "selectTrackingRate");
    // Rate index 6 is answered under ":SR7#", one higher on the wire.
    expectCode(controller.startJog(tolvane::move_direction::East, 6), serialErrors, "startJog");
    expectCode(controller.stopJog(), serialErrors, "stopJog");
    expectCode(controller.parkMount(), serialErrors, "parkMount");
    expectCode(controller.unparkMount(), serialErrors, "unparkMount");
    // Latitude 45.5 times 360000 is +16380000, and longitude -71.25 gives -25650000, as in the
    // ":SLA" and ":SLO" entries.
    expectCode(controller.setLocation(45.5f, -71.25f), serialErrors, "setLocation");
    // A Julian date, sent as milliseconds since J2000: 2460000.5 - 2451545.0 is 8455.5 days, times
    // 86400000 is 730555200000, padded to thirteen digits in the ":SUT" entry.
    expectCode(controller.setDateTime(2460000.5), serialErrors, "setDateTime");
    // Hours and degrees again: 12 hours give 064800000 and 30 degrees give 10800000.
    expectCode(controller.setParkPosition(12.0, 30.0), serialErrors, "setParkPosition");
    return 0;
}
