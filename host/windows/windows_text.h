#pragma once
// Windows' wide text and error words, for the Windows services: paths are UTF-8 inside
// the program and UTF-16 at the system's calls.
#include <string>

namespace tolvane::host {

std::wstring wideFrom(const std::string& utf8);
std::string utf8From(const std::wstring& wide);
// The system's own sentence for a GetLastError() value, without its closing full stop.
std::string windowsReason(unsigned long error);

}  // namespace tolvane::host
