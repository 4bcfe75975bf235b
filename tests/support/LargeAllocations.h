#pragma once
// Counts the heap blocks of at least a given size that this thread allocates while a
// counter lives: what a test reads to see that a step makes no copy of a long text. It
// needs the sanitizer runtime, which reports every allocation (the test build); without
// it available() is false and a test skips what it would count.
#include <cstddef>

namespace test {

class LargeAllocations {
public:
    explicit LargeAllocations(std::size_t atLeast);
    ~LargeAllocations();
    LargeAllocations(const LargeAllocations&) = delete;
    LargeAllocations& operator=(const LargeAllocations&) = delete;

    static bool available();
    // The blocks of at least `atLeast` bytes allocated on this thread so far.
    std::size_t count() const { return m_count; }

    // What the runtime's hook calls for each block allocated.
    static void note(std::size_t size);

private:
    std::size_t m_atLeast;
    std::size_t m_count = 0;
    LargeAllocations* m_outer = nullptr;
};

} // namespace test
