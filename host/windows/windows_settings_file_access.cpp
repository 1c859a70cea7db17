// The settings file on Windows: no links to follow, a regular file alone read, the
// user's roaming application data folder.
#include <windows.h>

#include <cstdlib>

#include "host/settings_file.h"
#include "host/settings_file_access.h"
#include "host/windows/windows_text.h"

namespace tolvane::host {

// The target is the path itself and the call succeeds without touching the problem text.
bool followLinks(const std::string& path, std::string& target, std::string&) {
    target = path;
    return true;
}

FileRead readRegularFile(const std::string& file, std::string& text, std::string& problem) {
    // Full sharing lets other programs write, rename or delete the file while it is being read.
    const HANDLE handle =
        ::CreateFileW(wideFrom(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                                FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A missing file is an outcome of its own and leaves problem as it was.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileRead::Missing;
        // Opening a folder this way fails with a general error such as access denied, so the
        // attributes tell it apart. The first error was saved above because this call can replace
        // it.
        const DWORD attributes = ::GetFileAttributesW(wideFrom(file).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            problem = "is a directory, not a regular file";
        else
            problem = "cannot be read (" + windowsReason(error) + ")";
        return FileRead::Refused;
    }
    FileRead outcome = FileRead::Read;
    // Names such as NUL open without error, so the kind is checked before anything is read.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        problem = "is a device, not a regular file";
        outcome = FileRead::Refused;
    }
    char bytes[16384];
    while (outcome == FileRead::Read) {
        DWORD got = 0;
        if (!::ReadFile(handle, bytes, sizeof bytes, &got, nullptr)) {
            problem = "cannot be read (" + windowsReason(::GetLastError()) + ")";
            outcome = FileRead::Refused;
        } else if (got == 0) {
            break;
        } else {
            // Appended to what the caller passed in. After a failed read it holds the part read so
            // far, so text counts only when the outcome is Read.
            text.append(bytes, got);
        }
    }
    ::CloseHandle(handle);
    return outcome;
}

// True only when the system says that nothing is there; a path that cannot be examined for another
// reason gives false.
bool nothingAt(const std::string& path) {
    return ::GetFileAttributesW(wideFrom(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
           (::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND);
}

std::string defaultSettingsPath() {
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    const std::string base = appData != nullptr && appData[0] != L'\0'
                                 ? utf8From(appData)
                                 : std::string(".");
    return base + "\\Tolvane\\settings.ini";
}

}  // namespace tolvane::host
