#pragma once

namespace cindermill::test {

// Counts the allocations made through operator new while it exists (one at a time).
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    [[nodiscard]] int Count() const;
};

} // namespace cindermill::test
