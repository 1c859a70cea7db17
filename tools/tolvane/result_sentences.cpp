/*
 * Turns a numeric result code into a readable sentence. sentenceFor looks the code up in a
 * constant table and passes the matching pattern, or a general one that shows the number, to
 * filledIn, which puts the port, action and code in place of the names in braces. Nothing is kept
 * between calls.
 */
#include "tools/tolvane/result_sentences.h"

#include <string_view>

#include "host/serial_errors.h"

namespace tolvane::cli {
namespace {

namespace se = host::serial_error;

struct ResultSentence {
    int code;
    // {port}, {action} and {code} are filled in.
    const char* sentence;
};

// Driver and serial codes share this one table and the first match wins, so a new code must differ
// from those of both groups. A pattern may use only the three field names, each with its closing
// brace.
constexpr ResultSentence ResultSentences[] = {
    {driver_result::Ok, "the {action} succeeded"},
    {driver_result::Refused, "the mount refused the {action}"},
    {driver_result::ReplyTooShort,
     "the mount did not answer the {action} in time on {port} (its reply was missing or cut "
     "short)"},
    {driver_result::ReplyGarbled,
     "the mount's answer to the {action} on {port} was garbled (line noise, or a late reply)"},
    {driver_result::MountNotResponding, "no mount answered on {port} at 115200 or 9600 baud"},
    {driver_result::CommandFailed, "the mount refused the {action}"},
    {driver_result::DialogFailed, "the settings dialog could not be opened"},
    {driver_result::LocationNotSet, "the mount's site is not set"},
    {driver_result::NotLinked, "the mount is not linked"},
    {driver_result::SlewRejected,
     "the mount rejected the slew (the target may be below its altitude limit)"},
    {se::NotOpen, "the serial port {port} is not open"},
    {se::AlreadyOpen, "the serial port {port} is already open"},
    {se::NoSuchDevice, "the serial device {port} does not exist"},
    {se::PermissionDenied,
     "permission denied on {port}: join the dialout group (sudo usermod -aG dialout $USER) and "
     "log in again"},
    {se::Busy, "the serial device {port} is in use by another program"},
    {se::NotATerminal, "{port} is not a serial device"},
    {se::UnsupportedBaud, "the serial device {port} does not support the mount's baud rate"},
    {se::UnsupportedParity, "the serial device {port} does not support the mount's parity"},
    {se::UnsupportedOption, "the serial port did not understand the options for {port}"},
    {se::ModemControlFailed, "the DTR line of {port} could not be set"},
    {se::BadArgument, "a serial call on {port} was given a bad buffer or count"},
    {se::IoError, "an input/output error occurred on {port} during the {action}"},
    {se::PortVanished,
     "the serial device {port} went away during the {action} (unplugged or closed)"},
    {se::WriteStalled, "the serial device {port} stopped taking bytes during the {action}"},
};

constexpr const char* UnknownCodeSentence = "the {action} failed with code {code}";

// Copies the plain text up to each brace, then the field's value, and cuts the finished part off
// the front of pattern. Values go straight to sentence and are not scanned again, so a brace
// inside a port name stays as it is.
std::string filledIn(std::string_view pattern, const FailureContext& context, int code) {
    std::string sentence;
    while (!pattern.empty()) {
        const std::size_t open = pattern.find('{');
        // Without a further brace, open is npos and substr takes the whole rest.
        sentence.append(pattern.substr(0, open));
        if (open == std::string_view::npos) break;
        const std::size_t close = pattern.find('}', open);
        const std::string_view field = pattern.substr(open + 1, close - open - 1);
        // An empty port or action gets a general word: no action and code 7 make "the command
        // failed with code 7". An unknown field name adds nothing.
        if (field == "port") sentence += context.port.empty() ? "the serial port" : context.port;
        else if (field == "action") sentence += context.action.empty() ? "command" : context.action;
        else if (field == "code") sentence += std::to_string(code);
        // Relies on the closing brace: were close npos, close + 1 would wrap to 0, nothing would
        // be removed and the loop would not end.
        pattern.remove_prefix(close + 1);
    }
    return sentence;
}

}  // namespace

std::string sentenceFor(int code, const FailureContext& context) {
    for (const ResultSentence& entry : ResultSentences) {
        if (entry.code == code) return filledIn(entry.sentence, context, code);
    }
    return filledIn(UnknownCodeSentence, context, code);
}

}  // namespace tolvane::cli
