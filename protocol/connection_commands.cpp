// Linking to the mount (115200 baud, then 9600, or the speed it last linked at
// first) and identifying it.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "protocol/mount_controller.h"
#include "protocol/mount_models.h"
#include "protocol/one_character_reply.h"
#include "protocol/reply_decoding.h"
#include "protocol/serial_line.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

constexpr char PortOptions[] = "-DTR_CONTROL 1";

// The match is exact. A code missing from MountModels gives UnsupportedMount instead of an error,
// so such a mount can still link.
const MountModel& modelForCode(const char* code) {
    for (const MountModel& model : MountModels)
        if (std::strcmp(model.code, code) == 0) return model;
    return UnsupportedMount;
}

constexpr int NoteSize = 128;

// Appends as much of addition as fits, keeping text terminated.
void appendText(char* text, std::size_t capacity, const char* addition) {
    // text must already be terminated. One byte is held back for the terminator, so a capacity of
    // 8 takes 7 characters and the rest is dropped.
    std::size_t length = std::strlen(text);
    for (; *addition != '\0' && length + 1 < capacity; ++addition) text[length++] = *addition;
    text[length] = '\0';
}

}  // namespace

int MountController::openPort(const char* portName, int baudRate) {
    connected = false;
    if (serial_ == nullptr) return result::Refused;
    int baud = baudRate;
    int parity = serial_line::NoParity;
    const int opened = serial_->open(portName, baud, parity, PortOptions);
    if (opened != result::Ok) {
        // The head is empty because no command was under way. The LineGone kind makes restated
        // pass the port's own code on unchanged.
        recordFailure("", opened, failure_kind::LineGone);
        closePort();
    }
    return opened;
}

bool MountController::handshake() {
    // identifyModel refuses while connected is false, so the flag goes up before the query and
    // comes down again if the query fails.
    connected = true;
    char displayName[ReplyBufferSize] = {};
    char answeredCode[sizeof modelCode] = {};
    if (identifyModel(displayName, answeredCode) == result::Ok) {
        // A code found in the table leaves both strings equal; a difference means modelForCode
        // fell back to UnsupportedMount.
        if (std::strcmp(answeredCode, modelCode) != 0) {
            char line[NoteSize];
            std::snprintf(line, sizeof line,
                          "the mount's model code \"%s\" is not in the table: it links as %.40s",
                          answeredCode, displayName);
            note(line);
        }
        return true;
    }
    connected = false;
    return false;
}

// Runs once the mount has identified itself. A failed rate exchange, meridian read or limit read
// ends the link attempt, while a failed status read does not.
int MountController::readMountSetup() {
    // Kept: the status says which rate the mount tracks at, and nothing changes it.
    const bool statusReadFirst = keepRateAtLink_ && getStatus() == result::Ok;
    if (!keepRateAtLink_) {
        const int rateSelected = selectKingRateAtLink();
        if (rateSelected != result::Ok) return rateSelected;
    }

    int treatment = 0;
    int degreesPastMeridian = 0;
    const int meridianRead = getMeridianTreatment(treatment, degreesPastMeridian);
    if (meridianRead != result::Ok) return meridianRead;
    int altitudeLimit = 0;
    const int limitRead = getAltitudeLimit(altitudeLimit);
    if (limitRead != result::Ok) return limitRead;
    // Stored only once both reads have succeeded, so the pair is never half filled; the watch
    // restarted below gives their age.
    linkReadings = {true, treatment, degreesPastMeridian, true, altitudeLimit};
    linkReadingWatch.restart();

    // A failed status query keeps the previous status fields; the link stands.
    if (!statusReadFirst) getStatus();
    return result::Ok;
}

// Fails only when the exchange itself fails. An answer other than '1' is passed on as a note and
// the result is still Ok.
int MountController::selectKingRateAtLink() {
    // The King rate; a firmware that will not take it still links.
    char rateReply = '\0';
    const int rateSelected = sendForAnyCharacter(*this, ":RT3#", rateReply);
    if (rateSelected != result::Ok) return rateSelected;
    if (rateReply == '1') return result::Ok;
    // An unprintable reply is shown in hex, so byte 0x06 becomes "\x06". The cast through unsigned
    // char keeps byte 0x95 at two digits, where a negative char would widen to FFFFFF95 and
    // overrun the space.
    char shown[8];
    if (rateReply >= ' ' && rateReply <= '~')
        std::snprintf(shown, sizeof shown, "%c", rateReply);
    else
        std::snprintf(shown, sizeof shown, "\\x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(rateReply)));
    char line[NoteSize];
    std::snprintf(line, sizeof line, "the mount did not take the King rate at link (reply \"%s\")",
                  shown);
    note(line);
    return result::Ok;
}

// Clears what the previous link left behind, then tries each speed in turn. Only a failed
// handshake moves on to the next speed: a port that does not open ends the attempt, and so does a
// failed setup read, since the mount has already answered at that speed.
int MountController::connect(const char* portName, int firstBaudRate) {
    // A link that is up is closed first: a port does not open twice.
    disconnect();
    // A position cached on an earlier link says nothing about this one.
    positionCached = false;
    statusRead = false;
    linkFacts = LinkFacts{};
    lineBaudRate = 0;
    axisMoving[jog::DecAxis] = axisMoving[jog::RaAxis] = false;
    jogRateIndex = jog::None;
    // A link that keeps the mount's rate may find a custom one of unknown ratio.
    customRateRatioSet = !keepRateAtLink_;
    zeroSearchStage = 0;
    linkReadings = {};
    zeroSearchFoundZero = false;
    for (const int baudRate : serial_line::tryOrder(firstBaudRate)) {
        const int opened = openPort(portName, baudRate);
        if (opened != result::Ok) return opened;
        if (handshake()) {
            const int setupRead = readMountSetup();
            if (setupRead != result::Ok) {
                connected = false;
                closePort();
                return setupRead;
            }
            // Set only after the setup reads, so a nonzero value means that the link was completed
            // at this speed.
            lineBaudRate = baudRate;
            return result::Ok;
        }
        closePort();
    }
    // noteOutcome looks for a step by its code. Giving the last failed step this code lets it be
    // found; otherwise the failure would be reported as a command that was not sent.
    retell(result::MountNotResponding);
    return result::MountNotResponding;
}

int MountController::getModel(char* displayName) {
    if (!connected) return result::Refused;
    // Once the model has been read on this link, the name comes from the table without another
    // exchange.
    if (linkFacts.modelRead) {
        std::snprintf(displayName, ReplyBufferSize, "%s", modelForCode(modelCode).displayName);
        return result::Ok;
    }
    char answeredCode[sizeof modelCode] = {};
    return identifyModel(displayName, answeredCode);
}

// Fills displayName, modelCode and answeredCode only after the reply has been decoded, so a
// failure leaves all three as they were. modelCode takes the table's code, answeredCode the one
// the mount sent.
int MountController::identifyModel(char* displayName, char (&answeredCode)[5]) {
    if (!connected) return result::Refused;
    char reply[ReplyBufferSize] = {};
    // sendCommand is used because this reply is read at its bare length, without the closing '#'
    // that sendQuery insists on.
    const int exchanged = sendCommand(":MountInfo#", reply, ModelCodeLength);
    if (exchanged != result::Ok) return exchanged;
    const std::optional<std::string> code = decodeModelCode(reply);
    // The exchange succeeded, so no failure has been recorded yet; undecodedReply does that.
    if (!code) return undecodedReply();

    const MountModel& model = modelForCode(code->c_str());
    std::snprintf(displayName, ReplyBufferSize, "%s", model.displayName);
    std::snprintf(modelCode, sizeof modelCode, "%s", model.code);
    std::snprintf(answeredCode, sizeof answeredCode, "%s", code->c_str());
    linkFacts.modelRead = true;
    return result::Ok;
}

// Asks the mount once per link and answers later calls from linkFacts, which connect clears.
int MountController::getFirmware(char* firmware) {
    if (!connected) return result::Refused;
    if (!linkFacts.firmwareRead) {
        char first[ReplyBufferSize] = {};
        const int firstRead = sendQuery(":FW1#", first, withClosingMark(FirmwareReplyLength));
        if (firstRead != result::Ok) return firstRead;
        char second[ReplyBufferSize] = {};
        const int secondRead = sendQuery(":FW2#", second, withClosingMark(FirmwareReplyLength));
        if (secondRead != result::Ok) return secondRead;
        // Two replies of at most 12 characters each, joined by one space.
        char* joined = linkFacts.firmware;
        joined[0] = '\0';
        appendText(joined, sizeof linkFacts.firmware, first);
        appendText(joined, sizeof linkFacts.firmware, " ");
        appendText(joined, sizeof linkFacts.firmware, second);
        // Set last, so when either half fails the next call asks for both again.
        linkFacts.firmwareRead = true;
    }
    // The caller's buffer needs up to 12 + 1 + 12 characters and a terminator, 26 bytes.
    std::memcpy(firmware, linkFacts.firmware, std::strlen(linkFacts.firmware) + 1);
    return result::Ok;
}

}  // namespace tolvane
