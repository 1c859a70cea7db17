// The replaced global allocation functions: malloc underneath, one count per allocation.
// Every shared library of the process (the loaded plug-in too) resolves to these.
#include "bench/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>

namespace {

// Initialised at compile time, so allocations made by static constructors before main are counted
// too. Relaxed order is enough, as no other data depends on the count.
std::atomic<std::uint64_t> allocations{0};

// Uses malloc because operator new would call itself here. A size of 0 becomes 1, since malloc(0)
// may return null, which allocateOrThrow would take for a failure.
void* allocate(std::size_t size) noexcept {
    // Counted before the attempt, so a failed allocation counts as well.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    // 100 bytes aligned to 64 are rounded up to 128; a size of 0 stays 0 and takes one whole
    // alignment unit instead.
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

void* allocateOrThrow(void* memory) {
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace tolvane::bench {

std::uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }

// Looks up the mangled name of operator new(unsigned long) in the default search order and
// compares it with this program's own. False means that a library resolving the name that way
// would get another definition, and its allocations would go uncounted.
bool countsEveryLibrary() {
    // The pointer's type picks the single-argument overload.
    void* (*const counting)(std::size_t) = &::operator new;
    return dlsym(RTLD_DEFAULT, "_Znwm") == reinterpret_cast<void*>(counting);
}

}  // namespace tolvane::bench

void* operator new(std::size_t size) { return allocateOrThrow(allocate(size)); }
void* operator new[](std::size_t size) { return allocateOrThrow(allocate(size)); }
// The nothrow forms hand a null on to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(allocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

// Memory from malloc and from aligned_alloc is released by free alike, so the delete forms can
// ignore size and alignment. The count is not lowered: it tells allocations made, not blocks
// alive.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
