#pragma once
// tolvane-sim in a folder of its own: its wire log there, its device linked at
// FOLDER/mount, as the INDI rig starts it.
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace tolvane::hosts {

class SimOnPty {
public:
    // folderPrefix: "/tmp/tolvane-hosts-"; false with problem set when it did not start.
    bool start(const std::string& folderPrefix, const std::vector<std::string>& arguments,
               std::string& problem);
    ~SimOnPty();

    void signal(int number) { process_->signal(number); }
    const std::string& folder() const { return folder_; }
    std::string wireLog() const { return folder_ + "/wire.log"; }
    std::string device() const { return folder_ + "/mount"; }

private:
    std::string folder_;
    std::unique_ptr<e2e::ChildProcess> process_;
};

}  // namespace tolvane::hosts
