#pragma once
// A failure's code in words, for hosts that show people why a command failed.

namespace tolvane {

// One sentence without a final period; "" for 0. whileParked tells a slew
// refused at the park from one refused for its target.
const char* refusalReason(int code, bool whileParked);

}  // namespace tolvane
