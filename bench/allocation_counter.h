#pragma once
// Counts the heap allocations of the whole program. The program that includes
// allocation_counter.cpp replaces every global operator new with a counting one.
#include <cstdint>

namespace tolvane::bench {

// Allocations made so far through any form of operator new, by any thread or library.
std::uint64_t allocationCount();
// True when the dynamic linker hands the counting operator new to every library
// loaded later (a plug-in among them), not only to this program's own code.
bool countsEveryLibrary();

}  // namespace tolvane::bench
