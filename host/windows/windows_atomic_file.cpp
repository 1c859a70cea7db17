// Replacing a file on Windows: a temporary file beside it, written through to disk, moved
// over the old one in one step.
#include <windows.h>

#include <string>

#include "host/atomic_file.h"
#include "host/windows/windows_text.h"

namespace tolvane::host {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideFrom(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool writeAll(HANDLE handle, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // WriteFile takes a 32-bit count, so the text goes out in pieces of at most 1 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        DWORD put = 0;
        if (!::WriteFile(handle, text.data() + done, chunk, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

}  // namespace

// Cuts at the last separator of either kind: "a/b\c.ini" gives "a/b", and a bare file name gives
// ".".
std::string folderOf(const std::string& path) {
    std::size_t slash = std::string::npos;
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (isSeparator(path[at])) slash = at;
    }
    if (slash == std::string::npos) return ".";
    // "C:\settings.ini" lies in "C:\", "\x" in "\".
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

bool makeFolders(const std::string& folder, std::string& error) {
    // Runs one step past the end so that the full path is a prefix too: "C:\a\b" is tried as "C:",
    // "C:\a" and "C:\a\b", parents before children.
    for (std::size_t at = 0; at <= folder.size(); ++at) {
        if (at < folder.size() && !isSeparator(folder[at])) continue;
        const std::string prefix = folder.substr(0, at);
        // The drive ("C:"), a share's server ("\\server") and the root are there already.
        if (prefix.empty() || prefix.back() == ':' || prefix.find_first_not_of("\\/") ==
                                                           std::string::npos ||
            isFolder(prefix))
            continue;
        if (!::CreateDirectoryW(wideFrom(prefix).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            // A share's own name cannot be made; what follows it says whether it is there.
            if (prefix.rfind("\\\\", 0) == 0) continue;
            error = "cannot create the folder " + prefix + ": " + windowsReason(::GetLastError());
            return false;
        }
    }
    // Settles what the loop let pass: failures on a share's path, and ERROR_ALREADY_EXISTS, which
    // Windows also reports when a plain file has that name.
    if (!isFolder(folder)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

bool replaceFileAtomically(const std::string& path, const std::string& text,
                           const std::string& setAsidePath, std::string& error) {
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, error)) return false;

    // Beside the target, so the final move stays on one volume and is a rename. Process id and
    // tick count keep the names of concurrent writers apart, and CREATE_NEW fails rather than
    // reuse a file that exists.
    const std::string tempName = path + "." + std::to_string(::GetCurrentProcessId()) + "." +
                                 std::to_string(::GetTickCount64()) + ".new";
    const std::wstring temp = wideFrom(tempName);
    const HANDLE handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = "cannot create a temporary file in " + folder + ": " +
                windowsReason(::GetLastError());
        return false;
    }
    // Flushed before the move, so that the new name does not come to stand for data still in the
    // cache.
    bool written = writeAll(handle, text) && ::FlushFileBuffers(handle);
    // Taken at once, since CloseHandle below may change the last error.
    DWORD systemError = written ? 0 : ::GetLastError();
    // A failed close counts as a failed write, but an earlier error keeps its own reason.
    if (!::CloseHandle(handle) && written) {
        written = false;
        systemError = ::GetLastError();
    }
    if (!written) {
        error = "cannot write " + tempName + ": " + windowsReason(systemError);
        ::DeleteFileW(temp.c_str());
        return false;
    }
    const std::wstring target = wideFrom(path);
    // An empty setAsidePath skips this step. A missing target is no failure, as on the first save.
    // Without MOVEFILE_REPLACE_EXISTING, a file already at setAsidePath makes the move fail, and
    // the target stays as it was.
    if (!setAsidePath.empty() &&
        !::MoveFileExW(target.c_str(), wideFrom(setAsidePath).c_str(), MOVEFILE_WRITE_THROUGH) &&
        ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        error = "cannot move " + path + " aside to " + setAsidePath + ": " +
                windowsReason(::GetLastError());
        ::DeleteFileW(temp.c_str());
        return false;
    }
    // The target changes only here, or in the set-aside above; each earlier failure returns with
    // the old file in place. The handle has to be closed by now, as it was opened without sharing.
    if (!::MoveFileExW(temp.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot replace " + path + ": " + windowsReason(::GetLastError());
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace tolvane::host
