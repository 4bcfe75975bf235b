#pragma once
// Prints as usual and keeps each benchmark's mean real time per iteration, so that a
// benchmark program can report how two of its benchmarks compare.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
    }

    // The time of benchmark `a` over that of `b`; nothing when either did not run.
    std::optional<double> ratio(const std::string& a, const std::string& b) const
    {
        auto x = m_seconds.find(a), y = m_seconds.find(b);
        if (x == m_seconds.end() || y == m_seconds.end() || y->second <= 0) return std::nullopt;
        return x->second / y->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace bench
