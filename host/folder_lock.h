#pragma once
// An exclusive lock on the folder that holds a file, held for one read-modify-write
// of the file, so that programs saving at once never lose each other's keys. The
// file itself cannot carry the lock: every save puts a new file in its place.
#include <string>

namespace tolvane::host {

class FolderLock {
public:
    // Waits for the lock on folder.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why it is not held, one sentence.
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace tolvane::host
