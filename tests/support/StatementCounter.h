#pragma once
// Records the statements the app's database runs while the counter lives, and counts
// those whose text holds a given part: what a test reads to see how many queries a
// step makes (a count, never a time). One counter at a time on the shared database.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class StatementCounter {
public:
    StatementCounter();
    ~StatementCounter();
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    // The statements run so far whose text holds `part`.
    int count(std::string_view part) const;
    void reset();

private:
    static int traced(unsigned event, void* self, void* statement, void* text);

    // Statements may run on any thread that uses the database.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_statements;
};

} // namespace test
