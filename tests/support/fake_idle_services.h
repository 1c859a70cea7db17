#pragma once
#include "tolvane/x2/host_services.h"
#include "tests/support/destruction_log.h"

namespace tolvane::testing {

// The sleep and tick services: held by the driver, never called.
class FakeSleepService final : public SleepServiceInterface {
public:
    explicit FakeSleepService(DestructionLog* log = nullptr) : log_(log) {}
    ~FakeSleepService() override { noteDestruction(log_, "sleep"); }
    int sleepMs(int) override {
        ++calls;
        return 0;
    }
    int calls = 0;

private:
    DestructionLog* log_;
};

// The tick count stays at 0, so a loop waiting for it to rise would not end.
class FakeTickService final : public TickServiceInterface {
public:
    explicit FakeTickService(DestructionLog* log = nullptr) : log_(log) {}
    ~FakeTickService() override { noteDestruction(log_, "ticks"); }
    int tickCountMs() override {
        ++calls;
        return 0;
    }
    int calls = 0;

private:
    DestructionLog* log_;
};

}  // namespace tolvane::testing
