#pragma once
// The one table that turns a result code of the driver or of the serial port into
// the sentence a person reads.
#include <string>

#include "tolvane/x2/result_codes.h"

namespace tolvane::cli {

// The driver's result codes, as its host interfaces answer them.
namespace driver_result = tolvane::result;

// What the sentence is about.
struct FailureContext {
    std::string port;    // the device path
    std::string action;  // "goto", "park", "link", …
};

// One sentence without a final full stop, e.g.
// "no mount answered on /dev/ttyUSB0 at 115200 or 9600 baud".
std::string sentenceFor(int code, const FailureContext& context);

}  // namespace tolvane::cli
