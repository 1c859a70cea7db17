#pragma once
// The mount's state codes as the setup page says them, one sentence each
// ("GPS: working, no fix yet."); "" for a code the mount does not send.
#include <string>

namespace tolvane::alpaca {

std::string systemStateSentence(int systemState);
std::string gpsSentence(int gpsState);
std::string timeSourceSentence(int timeSource);

}  // namespace tolvane::alpaca
