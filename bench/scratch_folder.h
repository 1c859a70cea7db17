#pragma once
// A folder of this program's own in /tmp, removed (with what it holds) at exit.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tolvane::bench {

class ScratchFolder {
public:
    ScratchFolder() {
        char folder[] = "/tmp/tolvane-bench-XXXXXX";
        if (::mkdtemp(folder) != nullptr) path_ = folder;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // A path inside it; in /tmp itself if the folder could not be made.
    std::string file(const std::string& name) const {
        return (path_.empty() ? std::string("/tmp") : path_) + "/" + name;
    }

private:
    std::string path_;
};

}  // namespace tolvane::bench
