/*
 * Lists serial ports by walking the values of a registry key, where each value's data is a port
 * name. Names are converted to UTF-8, collected in registry order and sorted at the end. A key
 * that cannot be opened gives an empty list.
 */
#include "host/windows/com_port_names.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "host/windows/windows_text.h"

namespace tolvane::host {
namespace {

// COM2 before COM10.
bool inNumberOrder(const std::string& a, const std::string& b) {
    // Reads the digits after a three-letter prefix, so "COM10" counts as 10; shorter names count
    // as 0.
    const auto number = [](const std::string& name) {
        return name.size() > 3 ? std::strtol(name.c_str() + 3, nullptr, 10) : 0L;
    };
    if (number(a) != number(b)) return number(a) < number(b);
    return a < b;
}

}  // namespace

std::vector<std::string> comPortNames() {
    std::vector<std::string> names;
    HKEY list = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &list) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t device[256];
        // Set anew on each pass, because the call overwrites both sizes. This one counts
        // characters, nameBytes counts bytes.
        DWORD deviceSize = static_cast<DWORD>(std::size(device));
        wchar_t name[64];
        DWORD nameBytes = sizeof name;
        DWORD type = 0;
        const LONG found = ::RegEnumValueW(list, index, device, &deviceSize, nullptr, &type,
                                           reinterpret_cast<BYTE*>(name), &nameBytes);
        if (found == ERROR_NO_MORE_ITEMS) break;
        if (found != ERROR_SUCCESS || type != REG_SZ) continue;
        // The stored size may or may not include a terminating null, so the text is built from the
        // size and trailing nulls are dropped.
        const std::size_t length = nameBytes / sizeof(wchar_t);
        std::wstring text(name, length);
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        if (!text.empty()) names.push_back(utf8From(text));
    }
    ::RegCloseKey(list);
    std::sort(names.begin(), names.end(), inNumberOrder);
    return names;
}

}  // namespace tolvane::host
