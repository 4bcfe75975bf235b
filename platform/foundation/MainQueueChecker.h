#pragma once
// The check behind a class's "main queue only": a class that says so holds a checker
// and calls it first in its public entry points. In debug and test builds a call from
// another thread stops the program with a message naming the class; release builds
// check nothing, and the checker costs nothing (it is one per class, not per object:
// the main queue is the same for every object).
namespace ns {

// Stops the program, naming `owner`, when called off the main queue (debug and test
// builds only).
void assertMainQueue(const char* owner);

class MainQueueChecker {
public:
    constexpr explicit MainQueueChecker(const char* owner) : m_owner(owner) {}
    void check() const
    {
#ifndef NDEBUG
        assertMainQueue(m_owner);
#endif
    }

private:
    // Read by the check alone, which release builds leave out.
    [[maybe_unused]] const char* m_owner;
};

} // namespace ns
