#pragma once
// The serial ports Windows knows of now (its SERIALCOMM list): "COM1", "COM3", "COM10".
#include <string>
#include <vector>

namespace tolvane::host {

// In number order; empty when there are none, or the list cannot be read.
std::vector<std::string> comPortNames();

}  // namespace tolvane::host
