#pragma once
// How every benchmark hands in its figures: one JSON line per figure,
// appended to the file named by HALVEX_BENCH_OUT (stdout when unset), which
// bench/make_table.py turns into the table of docs/PERFORMANCE.md.

#include <optional>
#include <string>

struct BenchFigure {
    std::string benchmark, figure, unit, referenceWhat, target;
    double value;
    std::optional<double> reference, ratio;
    std::optional<bool> met;
};

// Writes one line for `figure`; empty texts are written as null.
void ReportFigure(const BenchFigure&);

// True when HALVEX_BENCH_SMOKE=1: a short run of the same code path.
bool BenchSmoke();
