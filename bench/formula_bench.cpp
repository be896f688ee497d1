// Every formula export on arguments of a real design: sections of 12 to 96 in at all depths,
// design flows below their sections' capacities, street slopes, storm durations of 5 min to 2 h.
// Each benchmark cycles through 256 argument sets, so that no branch is always taken.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "formula_exports.hpp"

namespace {

using zev::formulas::FormulaArguments;

constexpr int argumentSets = 256;

const FormulaArguments *arguments()
{
    static FormulaArguments table[argumentSets];
    static bool made = false;
    if (made)
        return table;
    for (int i = 0; i < argumentSets; ++i) {
        FormulaArguments &a = table[i];
        const double f = ((i * 37) % argumentSets + 0.5) / argumentSets;  // 0 to 1, scrambled
        a.shape = i % 4 == 3 ? 1 : 0;  // mostly circles, every fourth a box
        a.rise = 12 + 6 * (i % 15);
        a.span = a.shape == 1 ? 1.5 * a.rise : a.rise;
        a.depth = a.rise * (0.02 + 0.96 * f);
        a.manningN = a.shape == 1 ? 0.015 : 0.013;
        a.slope = 0.002 * std::pow(40.0, f);
        // Roughly 30 to 90 percent of a circle's capacity (Manning, full).
        const double d = a.rise / 12;
        const double capacity = 0.4644 / a.manningN * std::pow(d, 8.0 / 3.0) * std::sqrt(a.slope);
        a.flow = capacity * (0.3 + 0.6 * (1 - f));
        a.velocity = 1 + 14 * f;
        a.hydraulicRadius = a.rise / 4 * (0.3 + 0.7 * f);
        a.topWidth = a.span * (0.5 + 0.5 * f);
        a.area = a.rise * a.span * (0.1 + 0.7 * f);
        a.duration = a.x = a.t1 = 5 + 115 * f;
        a.runoffCoeff = a.convX = a.tpX = 0.3 + 0.6 * f;
        a.imperviousPercent = 100 * a.runoffCoeff;
        a.urbanCoeffLimit = 0.5;
        a.acres = 0.2 + 4.8 * (1 - f);
        a.flowPathLength = a.overlandLength = 50 + 750 * f;
        a.overlandSlope = a.slope;
    }
    made = true;
    return table;
}

}  // namespace

namespace zev::bench {

void registerFormulaBenchmarks()
{
    zev::formulas::forEachFormulaExport([](const char *name, auto row) {
        benchmark::RegisterBenchmark(name, [row](benchmark::State &state) {
            const FormulaArguments *a = arguments();
            int i = 0;
            for (auto _ : state) {
                benchmark::DoNotOptimize(row(a[i], zev::formulas::call));
                i = (i + 1) & (argumentSets - 1);
            }
        });
    });
}

}  // namespace zev::bench
