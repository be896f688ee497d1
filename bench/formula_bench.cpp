// Every formula export on arguments of a real design: sections of 12 to 96 in at all depths,
// design flows below their sections' capacities, street slopes, storm durations of 5 min to 2 h.
// Each benchmark cycles through 256 argument sets, so that no branch is always taken.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "zev.h"

namespace {

struct Arguments {
    std::int32_t shape;                   // mostly circles, every fourth a box
    double rise, span, depth;             // in
    double manningN, flow, slope;         // flow below the section's capacity
    double velocity, radius;              // ft/s; hydraulic radius in
    double topWidth, area;                // in, sq in
    double duration;                      // min
    double runoffCoeff, acres, lengthFt;  // catchment
};

constexpr int argumentSets = 256;

const Arguments *arguments()
{
    static Arguments table[argumentSets];
    static bool made = false;
    if (made)
        return table;
    for (int i = 0; i < argumentSets; ++i) {
        Arguments &a = table[i];
        const double f = ((i * 37) % argumentSets + 0.5) / argumentSets;  // 0 to 1, scrambled
        a.shape = i % 4 == 3 ? 1 : 0;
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
        a.radius = a.rise / 4 * (0.3 + 0.7 * f);
        a.topWidth = a.span * (0.5 + 0.5 * f);
        a.area = a.rise * a.span * (0.1 + 0.7 * f);
        a.duration = 5 + 115 * f;
        a.runoffCoeff = 0.3 + 0.6 * f;
        a.acres = 0.2 + 4.8 * (1 - f);
        a.lengthFt = 50 + 750 * f;
    }
    made = true;
    return table;
}

template <class Call> void registerFormula(const char *name, Call call)
{
    benchmark::RegisterBenchmark(name, [call](benchmark::State &state) {
        const Arguments *a = arguments();
        int i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(call(a[i]));
            i = (i + 1) & (argumentSets - 1);
        }
    });
}

}  // namespace

namespace zev::bench {

void registerFormulaBenchmarks()
{
    using A = Arguments;
    registerFormula("zev_flowArea", [](const A &a) {
        return zev_flowArea(a.shape, a.rise, a.span, a.depth);
    });
    registerFormula("zev_wettedPeriteter", [](const A &a) {
        return zev_wettedPeriteter(a.shape, a.rise, a.span, a.depth);
    });
    registerFormula("zev_flowTopWidth", [](const A &a) {
        return zev_flowTopWidth(a.shape, a.rise, a.span, a.depth);
    });
    registerFormula("zev_manningVelocity", [](const A &a) {
        return zev_manningVelocity(a.manningN, a.radius, a.slope);
    });
    registerFormula("zev_frictionSlope", [](const A &a) {
        return zev_frictionSlope(a.manningN, a.velocity, a.radius);
    });
    registerFormula("zev_froudeNumber", [](const A &a) {
        return zev_froudeNumber(a.flow, a.topWidth, a.area);
    });
    registerFormula("zev_manningDiameter", [](const A &a) {
        return zev_manningDiameter(a.shape, a.manningN, a.flow, a.slope);
    });
    registerFormula("zev_pressurizedDiameter", [](const A &a) {
        return zev_pressurizedDiameter(a.shape, a.flow, 3.0);
    });
    registerFormula("zev_pressurizedFlow", [](const A &a) {
        return zev_pressurizedFlow(a.shape, a.rise, a.span, a.flow);
    });
    registerFormula("zev_manningFullFlow", [](const A &a) {
        return zev_manningFullFlow(a.shape, a.rise, a.span, a.manningN, a.flow, a.slope);
    });
    registerFormula("zev_normalDepth", [](const A &a) {
        return zev_normalDepth(a.shape, a.rise, a.span, a.manningN, a.flow, a.slope);
    });
    registerFormula("zev_criticalDepth", [](const A &a) {
        return zev_criticalDepth(a.shape, a.rise, a.span, a.manningN, a.flow, a.slope);
    });
    registerFormula("zev_calcIntensity", [](const A &a) {
        return zev_calcIntensity(1.0, a.duration, 55.0, 10.0, 0.75);
    });
    registerFormula("zev_calcIntensityTable", [](const A &a) {
        return zev_calcIntensityTable(a.duration, 6.9, 5.8, 4.4, 3.7, 3.1, 2.3, 1.4);
    });
    registerFormula("zev_linterp", [](const A &a) {
        return zev_linterp(5.8, 10.0, 4.4, 20.0, a.duration);
    });
    registerFormula("zev_runoffCoeff", [](const A &a) {
        return zev_runoffCoeff("B", 10, 100 * a.runoffCoeff);
    });
    registerFormula("zev_runoffCoeffCorr", [](const A &a) {
        return zev_runoffCoeffCorr("C", 25, 100 * a.runoffCoeff);
    });
    registerFormula("zev_calcRationalFlow", [](const A &a) {
        return zev_calcRationalFlow(a.runoffCoeff, 4.2, a.acres);
    });
    registerFormula("zev_calcConvCoeff", [](const A &a) {
        return zev_calcConvCoeff(a.runoffCoeff);
    });
    registerFormula("zev_calcTp", [](const A &a) { return zev_calcTp(a.runoffCoeff, 40.0); });
    registerFormula("zev_calcTc", [](const A &a) {
        return zev_calcTc(a.duration, 5.0, 10.0, 15.0, 1.0, 1.0);
    });
    registerFormula("zev_calcRegionalTc", [](const A &a) {
        return zev_calcRegionalTc(a.lengthFt);
    });
    registerFormula("zev_calcMinTc", [](const A &a) { return zev_calcMinTc(a.runoffCoeff, 0.5); });
    registerFormula("zev_flowTravelTime", [](const A &a) {
        return zev_flowTravelTime(a.lengthFt, a.velocity);
    });
    registerFormula("zev_initialFlowTime", [](const A &a) {
        return zev_initialFlowTime(a.runoffCoeff, a.lengthFt, a.slope);
    });
    registerFormula("zev_calcChannelLen", [](const A &a) {
        return zev_calcChannelLen(1000.0, a.lengthFt);
    });
    registerFormula("zev_calcOverlandLen", [](const A &a) {
        return zev_calcOverlandLen(a.lengthFt, 300.0);
    });
}

}  // namespace zev::bench
