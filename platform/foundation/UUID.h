#pragma once
// Universally unique identifiers in the platform's text form: 36 characters,
// upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
// Safe from any thread.
#include <string>

namespace ns {

class UUID {
public:
    // A random (version 4) identifier from the system's secure random source.
    static std::string make();
};

} // namespace ns
