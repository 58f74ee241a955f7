#pragma once
// Runs the Google Benchmark cases of a program and hands each figure to
// ReportFigure as well as to the console. A run is reported through the
// rows that name it (its time per iteration or one of its counters, with a
// unit and a target); a run that no row names is reported by its time per
// iteration. Under HALVEX_BENCH_SMOKE=1 each case runs for a minimal time.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchReport.h"

struct GoogleBenchRow {
    std::string run;      // the run's name as the console shows it, e.g. "BM_StreamCpu/704/576"
    std::string counter;  // a counter of the run; empty: real time per iteration in the run's unit
    std::string figure, unit;
    std::string referenceCounter{}, referenceWhat{};  // optional: the reference is another counter of the run
    std::string target{};
    std::function<bool(const BenchFigure&)> meets{};  // with the target: whether the figure meets it
};

int RunGoogleBenchmarks(int argc, char** argv, const std::string& benchmark, const std::vector<GoogleBenchRow>& rows);
