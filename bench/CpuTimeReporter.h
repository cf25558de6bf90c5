#pragma once

// The console report of Google Benchmark, keeping each run's CPU time per iteration (in the time unit
// of the benchmark) by its name, so a benchmark's main can print ratios between runs after them. CPU
// time, since it is less disturbed than the wall time by other work on the machine.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class CCpuTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
    }
    // The CPU time of the run named `name`; none when it did not run (filtered out, or failed).
    std::optional<double> Time(const std::string& name) const {
        const auto it = m_times.find(name);
        return it == m_times.end() ? std::nullopt : std::optional<double>(it->second);
    }

private:
    std::map<std::string, double> m_times;
};
