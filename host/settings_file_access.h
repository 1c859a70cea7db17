#pragma once
// What the settings file needs of the file system; each system brings its own.
#include <string>

namespace tolvane::host {

// The file a path names once its links are followed (it may not exist yet); false,
// with problem ("cannot be read (…)"), when the chain cannot be followed.
bool followLinks(const std::string& path, std::string& target, std::string& problem);

enum class FileRead { Read, Missing, Refused };

// The whole of a regular file into text. Refused, with problem ("is a FIFO, not a
// regular file", "cannot be read (…)"), for anything else that is there.
FileRead readRegularFile(const std::string& file, std::string& text, std::string& problem);

// True when nothing, not even a dangling link, is at path.
bool nothingAt(const std::string& path);

}  // namespace tolvane::host
