// The 27 formula exports as one table, for the programs that call every one of them: the fuzz
// target, the benchmarks, the Windows sweep and the concurrency test. Each row names an export and
// takes its arguments from a FormulaArguments, the quantities of one point of a design; the
// programs differ only in where those quantities come from and in what they do with a call.
//
// Units as in include/zev.h: conduit sizes and depths in inches, lengths in feet, flows in cfs,
// velocities in ft/s, times in minutes, intensities in in/hr.
#pragma once

#include <cstdint>

#include "zev.h"

namespace zev::formulas {

struct FormulaArguments {
    // A section and the flow in it.
    std::int32_t shape = 0;  // 1 box, any other value a circle
    double rise = 24, span = 24, depth = 12;
    double manningN = 0.013, flow = 10, slope = 0.005;
    // Uniform-flow relations on their own.
    double hydraulicRadius = 6;
    double velocity = 3;
    double topWidth = 24, area = 226;  // of the flow, for the Froude number
    double pressureVelocity = 3;       // of a sewer without slope
    // Rainfall intensity: the formula's coefficients, the seven-point table, a storm duration and
    // a straight-line interpolation between (x1, y1) and (x2, y2) at x.
    double idfCoeff1 = 1, idfCoeff2 = 55, idfTimeOffset = 10, idfExponent = 0.75;
    double idfTable[7] = {6.9, 5.8, 4.4, 3.7, 3.1, 2.3, 1.4};
    double duration = 15;
    double y1 = 5.8, x1 = 10, y2 = 4.4, x2 = 20, x = 15;
    // Runoff and the rational method.
    const char *soilGroup = "B";
    std::int32_t returnPeriod = 10;  // years
    double imperviousPercent = 40;
    double runoffCoeff = 0.5, urbanCoeffLimit = 0.4;
    double intensity = 4.2, acres = 2;
    double convX = 0.5;                // zev_calcConvCoeff's argument
    double tpX = 0.5, tpPercent = 40;  // zev_calcTp's arguments
    // Times of concentration and the lengths they come from.
    double t1 = 10, t2 = 5, minTc = 10, regionalTc = 15, tcA = 1, tcB = 1;  // zev_calcTc
    double flowPathLength = 600;
    double overlandLength = 100, maxOverlandLength = 300, overlandSlope = 0.02;
    double totalLength = 1000;
};

// forEachFormulaExport(visit) calls visit(name, row) for every formula export in the header's
// order, where row(arguments, invoke) returns invoke(export, its arguments from `arguments`...).
template <class Visit> void forEachFormulaExport(Visit &&visit)
{
    using A = FormulaArguments;
    visit("zev_flowArea", [](const A &a, auto &&invoke) {
        return invoke(zev_flowArea, a.shape, a.rise, a.span, a.depth);
    });
    visit("zev_wettedPeriteter", [](const A &a, auto &&invoke) {
        return invoke(zev_wettedPeriteter, a.shape, a.rise, a.span, a.depth);
    });
    visit("zev_flowTopWidth", [](const A &a, auto &&invoke) {
        return invoke(zev_flowTopWidth, a.shape, a.rise, a.span, a.depth);
    });
    visit("zev_manningVelocity", [](const A &a, auto &&invoke) {
        return invoke(zev_manningVelocity, a.manningN, a.hydraulicRadius, a.slope);
    });
    visit("zev_frictionSlope", [](const A &a, auto &&invoke) {
        return invoke(zev_frictionSlope, a.manningN, a.velocity, a.hydraulicRadius);
    });
    visit("zev_froudeNumber", [](const A &a, auto &&invoke) {
        return invoke(zev_froudeNumber, a.flow, a.topWidth, a.area);
    });
    visit("zev_manningDiameter", [](const A &a, auto &&invoke) {
        return invoke(zev_manningDiameter, a.shape, a.manningN, a.flow, a.slope);
    });
    visit("zev_pressurizedDiameter", [](const A &a, auto &&invoke) {
        return invoke(zev_pressurizedDiameter, a.shape, a.flow, a.pressureVelocity);
    });
    visit("zev_pressurizedFlow", [](const A &a, auto &&invoke) {
        return invoke(zev_pressurizedFlow, a.shape, a.rise, a.span, a.flow);
    });
    visit("zev_manningFullFlow", [](const A &a, auto &&invoke) {
        return invoke(zev_manningFullFlow, a.shape, a.rise, a.span, a.manningN, a.flow, a.slope);
    });
    visit("zev_normalDepth", [](const A &a, auto &&invoke) {
        return invoke(zev_normalDepth, a.shape, a.rise, a.span, a.manningN, a.flow, a.slope);
    });
    visit("zev_criticalDepth", [](const A &a, auto &&invoke) {
        return invoke(zev_criticalDepth, a.shape, a.rise, a.span, a.manningN, a.flow, a.slope);
    });
    visit("zev_calcIntensity", [](const A &a, auto &&invoke) {
        return invoke(zev_calcIntensity, a.idfCoeff1, a.duration, a.idfCoeff2, a.idfTimeOffset,
                      a.idfExponent);
    });
    visit("zev_calcIntensityTable", [](const A &a, auto &&invoke) {
        const double *i = a.idfTable;
        return invoke(zev_calcIntensityTable, a.duration, i[0], i[1], i[2], i[3], i[4], i[5], i[6]);
    });
    visit("zev_linterp", [](const A &a, auto &&invoke) {
        return invoke(zev_linterp, a.y1, a.x1, a.y2, a.x2, a.x);
    });
    visit("zev_runoffCoeff", [](const A &a, auto &&invoke) {
        return invoke(zev_runoffCoeff, a.soilGroup, a.returnPeriod, a.imperviousPercent);
    });
    visit("zev_runoffCoeffCorr", [](const A &a, auto &&invoke) {
        return invoke(zev_runoffCoeffCorr, a.soilGroup, a.returnPeriod, a.imperviousPercent);
    });
    visit("zev_calcRationalFlow", [](const A &a, auto &&invoke) {
        return invoke(zev_calcRationalFlow, a.runoffCoeff, a.intensity, a.acres);
    });
    visit("zev_calcConvCoeff",
          [](const A &a, auto &&invoke) { return invoke(zev_calcConvCoeff, a.convX); });
    visit("zev_calcTp",
          [](const A &a, auto &&invoke) { return invoke(zev_calcTp, a.tpX, a.tpPercent); });
    visit("zev_calcTc", [](const A &a, auto &&invoke) {
        return invoke(zev_calcTc, a.t1, a.t2, a.minTc, a.regionalTc, a.tcA, a.tcB);
    });
    visit("zev_calcRegionalTc",
          [](const A &a, auto &&invoke) { return invoke(zev_calcRegionalTc, a.flowPathLength); });
    visit("zev_calcMinTc", [](const A &a, auto &&invoke) {
        return invoke(zev_calcMinTc, a.runoffCoeff, a.urbanCoeffLimit);
    });
    visit("zev_flowTravelTime", [](const A &a, auto &&invoke) {
        return invoke(zev_flowTravelTime, a.flowPathLength, a.velocity);
    });
    visit("zev_initialFlowTime", [](const A &a, auto &&invoke) {
        return invoke(zev_initialFlowTime, a.runoffCoeff, a.overlandLength, a.overlandSlope);
    });
    visit("zev_calcChannelLen", [](const A &a, auto &&invoke) {
        return invoke(zev_calcChannelLen, a.totalLength, a.overlandLength);
    });
    visit("zev_calcOverlandLen", [](const A &a, auto &&invoke) {
        return invoke(zev_calcOverlandLen, a.overlandLength, a.maxOverlandLength);
    });
}

// Calls the export with the arguments: the `invoke` of a program that only wants the result.
inline constexpr auto call = [](auto function, auto... arguments) {
    return function(arguments...);
};

}  // namespace zev::formulas
