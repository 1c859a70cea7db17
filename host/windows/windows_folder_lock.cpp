// The folder's lock on Windows: a lock on the whole of a file kept in it for the purpose,
// waited for by the system.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "host/folder_lock.h"
#include "host/windows/windows_text.h"

namespace tolvane::host {

FolderLock::FolderLock(const std::string& folder) {
    const std::string lockPath = folder + "\\settings.lock";
    const HANDLE handle = ::CreateFileW(wideFrom(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        problem_ = "cannot open " + lockPath + " to lock the folder: " +
                   windowsReason(::GetLastError());
        return;
    }
    OVERLAPPED whole{};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        problem_ = "cannot lock the folder " + folder + ": " + windowsReason(::GetLastError());
        ::CloseHandle(handle);
        return;
    }
    // Held as a descriptor, as on other systems; closing it ends the lock.
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR);
    if (fd_ < 0) {
        problem_ = "cannot lock the folder " + folder + ": no descriptor left";
        ::CloseHandle(handle);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::_close(fd_);
}

}  // namespace tolvane::host
