#include "indi/indi_log.h"

#include <indilogger.h>

namespace tolvane::indi {

// The plug-in's lines are terse ("startSlewTo ERROR"); the driver states the
// reason itself, so they go to the debug level.
int IndiLog::logLine(const char* text) {
    if (text == nullptr) return 0;
    INDI::Logger::getInstance().print(deviceName_.c_str(), INDI::Logger::DBG_DEBUG, __FILE__,
                                      __LINE__, "plug-in: %s", text);
    return 0;
}

}  // namespace tolvane::indi
