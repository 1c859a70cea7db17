#pragma once
// The option text the plug-in gives a serial port's open: "-DTR_CONTROL 1" raises DTR,
// "-DTR_CONTROL 0" drops it.

namespace tolvane::host {

// False for any other text; dtrControl is -1 when the text does not name DTR.
bool parseSerialOptions(const char* options, int& dtrControl);

}  // namespace tolvane::host
