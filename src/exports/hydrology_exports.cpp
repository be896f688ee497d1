// Exports of the rainfall-runoff relations: intensity, runoff coefficients, times of
// concentration and the small rational-method formulas. None of them touches the calculation
// state.
#include "exports/fp_guard.hpp"
#include "hydrology/concentration_times.hpp"
#include "hydrology/intensity.hpp"
#include "hydrology/runoff.hpp"
#include "zev.h"

using zev::exports::guarded;
namespace hydrology = zev::hydrology;

extern "C" {

ZEV_API(double) zev_calcIntensity(double c1, double t, double c2, double offset,
                                  double exponent) noexcept
{
    return guarded([=] { return hydrology::formulaIntensity(c1, t, c2, offset, exponent); });
}

ZEV_API(double) zev_calcIntensityTable(double t, double i5, double i10, double i20, double i30,
                                       double i40, double i60, double i120) noexcept
{
    return guarded([=] {
        // The callee sees positions, not durations: i40 sits at index 4 and i60 at index 5, so
        // reordering this list would shift the values without a compile error. The array lives in
        // the lambda's frame and is gone once the call returns.
        const double table[7] = {i5, i10, i20, i30, i40, i60, i120};
        return hydrology::tableIntensity(t, table);
    });
}

ZEV_API(double) zev_linterp(double y1, double x1, double y2, double x2, double x) noexcept
{
    // Each ordinate comes before its abscissa: the points (5, 10) and (15, 20) are passed as 10,
    // 5, 20, 15, followed by the x to evaluate.
    return guarded([=] { return hydrology::linterp(y1, x1, y2, x2, x); });
}

ZEV_API(double) zev_runoffCoeff(const char *soilGroup, int32_t returnPeriod,
                                double imperviousPercent) noexcept
{
    // The capture copies the pointer, not the text, so soilGroup must stay readable until the call
    // returns.
    return guarded(
        [=] { return hydrology::runoffCoeff(soilGroup, returnPeriod, imperviousPercent); });
}

ZEV_API(double) zev_runoffCoeffCorr(const char *soilGroup, int32_t returnPeriod,
                                    double imperviousPercent) noexcept
{
    return guarded([=] {
        return hydrology::runoffCoeffCorrection(soilGroup, returnPeriod, imperviousPercent);
    });
}

ZEV_API(double) zev_calcRationalFlow(double c, double i, double a) noexcept
{
    return guarded([=] { return hydrology::rationalFlow(c, i, a); });
}

ZEV_API(double) zev_calcConvCoeff(double x) noexcept
{
    return guarded([=] { return hydrology::conveyanceCoeff(x); });
}

ZEV_API(double) zev_calcTp(double x, double p) noexcept
{
    return guarded([=] { return hydrology::tpValue(x, p); });
}

ZEV_API(double) zev_calcTc(double t1, double t2, double minTc, double regionalTc, double a,
                           double b) noexcept
{
    // The minimum and regional times are used as passed. This wrapper does not derive them through
    // zev_calcMinTc or zev_calcRegionalTc, so a host that wants those values calls them first.
    return guarded(
        [=] { return hydrology::timeOfConcentration(t1, t2, minTc, regionalTc, a, b); });
}

ZEV_API(double) zev_calcRegionalTc(double length) noexcept
{
    return guarded([=] { return hydrology::regionalTc(length); });
}

ZEV_API(double) zev_calcMinTc(double c, double limit) noexcept
{
    return guarded([=] { return hydrology::minimumTc(c, limit); });
}

ZEV_API(double) zev_flowTravelTime(double length, double velocity) noexcept
{
    // Feet over feet per second gives seconds, while travel times are in minutes: 300 ft at 5 ft/s
    // is 60 s, or 1 minute.
    return guarded([=] { return hydrology::flowTravelTime(length, velocity); });
}

ZEV_API(double) zev_initialFlowTime(double c, double length, double slope) noexcept
{
    return guarded([=] { return hydrology::initialFlowTime(c, length, slope); });
}

ZEV_API(double) zev_calcChannelLen(double totalLength, double overlandLength) noexcept
{
    // The overland length is not capped in this wrapper; zev_calcOverlandLen is a separate call,
    // made before this one when a cap applies.
    return guarded([=] { return hydrology::channelLength(totalLength, overlandLength); });
}

ZEV_API(double) zev_calcOverlandLen(double length, double maxLength) noexcept
{
    return guarded([=] { return hydrology::cappedOverlandLength(length, maxLength); });
}

}  // extern "C"
