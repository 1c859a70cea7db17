#pragma once
// Replies of a healthy mount to the commands of the host operations beyond
// those of connect, and status replies built field by field.
#include <string>

#include "tests/support/scripted_serial_peer.h"

namespace tolvane::testing {

// The fields of a ":GLS#" reply; the defaults are those of HealthyStatusReply.
struct StatusFields {
    char systemState = '1';
    char trackingRateCode = '0';
    char gpsState = '2';
    const char* longitude = "+07200000";  // 9 characters, 0.01 arcsecond
    const char* latitude = "12960000";    // 8 characters, from the south pole
};

inline std::string statusReply(const StatusFields& fields) {
    return std::string(fields.longitude) + fields.latitude + fields.gpsState + fields.systemState +
           fields.trackingRateCode + "51" + "1#";
}

inline std::string statusReply(char systemState, char trackingRateCode = '0') {
    StatusFields fields;
    fields.systemState = systemState;
    fields.trackingRateCode = trackingRateCode;
    return statusReply(fields);
}

// A site never set: latitude and longitude 0, GPS without data.
inline std::string siteUnsetStatusReply() {
    StatusFields fields;
    fields.gpsState = '1';
    fields.longitude = "+00000000";
    fields.latitude = "32400000";
    return statusReply(fields);
}

// The slew and sync target of the tests: 12 h, -45.5 degrees.
inline constexpr double TargetRa = 12.0;
inline constexpr double TargetDec = -45.5;

// Every one-character command a host operation sends, answered "1".
inline void answerHostCommands(ScriptedSerialPeer& serial) {
    for (const char* command :
         {":Q#",   ":ST0#",          ":ST1#",         ":RT0#", ":RT1#", ":RT2#",
          ":RT3#", ":RT4#",          ":RR09335#",     ":MP1#", ":MP0#", ":MS1#",
          ":CM#",  ":SRA064800000#", ":Sd-16380000#", ":qD#",  ":qR#",  ":SR1#",
          ":SR2#", ":SR3#",          ":SR4#",         ":SR5#", ":SR6#", ":SR7#"})
        serial.answer(command, "1");
}

// The push of the host's clock and site with the facade's defaults, and the
// time zones of the tests.
inline void answerClockAndSitePush(ScriptedSerialPeer& serial) {
    for (const char* command : {":SDS1#", ":SDS0#", ":SG+60#", ":SG-300#", ":SG+00#", ":SG+330#",
                                ":SUT0730555200000#", ":SLA+16380000#", ":SLO-25650000#"})
        serial.answer(command, "1");
}

}  // namespace tolvane::testing
