#pragma once
// The host I/O mutex held for a scope, by the guard of host calls.
#include "tolvane/x2/host_services.h"

namespace tolvane {

// Holds the host I/O mutex for one scope; a missing mutex is no mutex.
class IoLock {
public:
    explicit IoLock(IoMutexInterface* mutex) : mutex_(mutex) {
        if (mutex_ != nullptr) mutex_->lock();
    }
    ~IoLock() {
        if (mutex_ == nullptr) return;
        try {
            mutex_->unlock();
        } catch (...) {
            // Nothing sensible to do from a destructor; the host's mutex is broken.
        }
    }
    IoLock(const IoLock&) = delete;
    IoLock& operator=(const IoLock&) = delete;

private:
    IoMutexInterface* mutex_;
};

}  // namespace tolvane
