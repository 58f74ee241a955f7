/*
 * Runs the registered benchmark cases and passes their results both to the console and to
 * ReportFigure. The library hands finished runs to the reporter, which looks up each run by its
 * exact name in the given rows and writes one figure per matching row, or a plain timing when no
 * row matches. The exit code is 0 when something ran, 1 when nothing did and 2 for an unknown
 * argument.
 */
#include "GoogleBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>

namespace {

const char* UnitName(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return "ns";
    case benchmark::kMicrosecond: return "us";
    case benchmark::kMillisecond: return "ms";
    case benchmark::kSecond: return "s";
    }
    return "";
}

class ContractReporter : public benchmark::ConsoleReporter {
public:
    ContractReporter(std::string benchmark, const std::vector<GoogleBenchRow>& rows)
        : m_benchmark(std::move(benchmark)), m_rows(rows)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class prints the console table; without this call the console would show no
        // results.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;  // aggregates of repetitions: the single runs are reported
            const std::string name = run.benchmark_name();
            // The search goes on after a match, since several rows may name one run: one row for
            // its time and one for a counter give two figures.
            bool named = false;
            for (const GoogleBenchRow& row : m_rows) {
                if (row.run != name)
                    continue;
                named = true;
                Report(run, row);
            }
            if (!named) {
                GoogleBenchRow row;
                row.figure = name + ", time per iteration";
                Report(run, row);
            }
        }
    }

private:
    // A counter the run does not have becomes NaN, which ReportFigure writes as null.
    static double CounterOf(const Run& run, const std::string& counter)
    {
        const auto found = run.counters.find(counter);
        return found == run.counters.end() ? std::numeric_limits<double>::quiet_NaN() : double(found->second);
    }

    void Report(const Run& run, const GoogleBenchRow& row) const
    {
        BenchFigure f{};
        f.benchmark = m_benchmark;
        f.figure = row.figure.empty() ? run.benchmark_name() : row.figure;
        // A row's unit is just a label: the time stays in the run's own unit and is not converted.
        // A counter without a unit gets an empty text.
        f.unit = row.counter.empty() && row.unit.empty() ? UnitName(run.time_unit) : row.unit;
        f.value = std::numeric_limits<double>::quiet_NaN();
        f.target = row.target;
        if (run.error_occurred) {
            f.figure += " (failed: " + run.error_message + ")";
        } else {
            f.value = row.counter.empty() ? run.GetAdjustedRealTime() : CounterOf(run, row.counter);
            if (!row.referenceCounter.empty()) {
                f.reference = CounterOf(run, row.referenceCounter);
                f.referenceWhat = row.referenceWhat;
                // A missing or zero reference leaves the ratio unset; a value of 30 against 20
                // gives 1.5.
                if (std::isfinite(*f.reference) && *f.reference != 0)
                    f.ratio = f.value / *f.reference;
            }
            // Comes last because the test receives the whole figure and may look at the reference
            // and the ratio.
            if (row.meets && std::isfinite(f.value))
                f.met = row.meets(f);
        }
        if (!row.target.empty() && !f.met)
            f.met = false;  // a target without a figure is not met
        ReportFigure(f);
    }

    std::string m_benchmark;
    std::vector<GoogleBenchRow> m_rows;
};

}  // namespace

int RunGoogleBenchmarks(int argc, char** argv, const std::string& benchmark, const std::vector<GoogleBenchRow>& rows)
{
    std::vector<char*> args(argv, argv + argc);
    static char smokeTime[] = "--benchmark_min_time=0.01";
    // Placed after the caller's arguments, so it overrides a minimal time given there.
    if (BenchSmoke())
        args.push_back(smokeTime);
    int count = int(args.size());
    // Initialize removes the flags it knows and lowers the count; what remains is reported as
    // unrecognised.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    ContractReporter reporter(benchmark, rows);
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return ran > 0 ? 0 : 1;
}
