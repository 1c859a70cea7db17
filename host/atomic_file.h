#pragma once
// Replacing a file so that a crash leaves either the old or the new file, whole.
#include <string>

namespace tolvane::host {

// Writes text to a temporary file beside path, flushes it to disk and renames it
// over path; creates the folder when missing. When setAsidePath is not empty the
// old file is first renamed there. On failure no temporary file is left, the old
// file is intact, and error holds one sentence.
bool replaceFileAtomically(const std::string& path, const std::string& text,
                           const std::string& setAsidePath, std::string& error);

// The folder part of path: "." for a bare name.
std::string folderOf(const std::string& path);

// Creates folder and its missing parents (mode 0700); true when it exists afterwards.
bool makeFolders(const std::string& folder, std::string& error);

}  // namespace tolvane::host
