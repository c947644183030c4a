/*
 * Replaces the global operator new and delete so that a test can count allocations while an
 * AllocationCounter is alive. The forms of new defined here go through CountedAllocate, which
 * counts only while a flag is set. Flag and count belong to the whole process: allocations of
 * other threads count too, and a second counter resets the first one's count.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};

void* CountedAllocate(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would be mistaken for exhausted memory.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace cindermill::test {

AllocationCounter::AllocationCounter() {
    gAllocations.store(0);
    gCounting.store(true);
}

AllocationCounter::~AllocationCounter() {
    gCounting.store(false);
}

int AllocationCounter::Count() const {
    return gAllocations.load();
}

} // namespace cindermill::test
