// Exports of conduit hydraulics: section geometry, uniform flow, required sizes and flow states.
#include "exports/fp_guard.hpp"
#include "hydraulics/flow_states.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "zev.h"

using zev::exports::guarded;

extern "C" {

// C linkage leaves parameter types out of the symbol, so changing their type or order still links
// and silently misreads a host's arguments. Dimensions and depth go in as inches and the area
// comes back in square inches: a flow of 2 cfs through 288 sq in runs at 144 * 2 / 288 = 1 ft/s.
ZEV_API(double) zev_flowArea(int32_t shape, double rise, double span, double depth) noexcept
{
    return guarded([=] { return zev::hydraulics::flowArea(shape, rise, span, depth); });
}

ZEV_API(double)
zev_wettedPeriteter(int32_t shape, double rise, double span, double depth) noexcept
{
    return guarded([=] { return zev::hydraulics::wettedPerimeter(shape, rise, span, depth); });
}

ZEV_API(double) zev_flowTopWidth(int32_t shape, double rise, double span, double depth) noexcept
{
    return guarded([=] { return zev::hydraulics::topWidth(shape, rise, span, depth); });
}

ZEV_API(double) zev_manningVelocity(double manningN, double hydraulicRadius, double slope) noexcept
{
    return guarded(
        [=] { return zev::hydraulics::manningVelocity(manningN, hydraulicRadius, slope); });
}

ZEV_API(double) zev_frictionSlope(double manningN, double velocity, double hydraulicRadius) noexcept
{
    // The supercritical profile step evaluates its friction inline and does not call this routine,
    // so a change to frictionSlope or to its guards does not reach that step.
    return guarded(
        [=] { return zev::hydraulics::frictionSlope(manningN, velocity, hydraulicRadius); });
}

ZEV_API(double) zev_froudeNumber(double flow, double topWidth, double area) noexcept
{
    // Flow, top width and area are all doubles, so a swapped pair still compiles. The energy
    // solver passes them in this same order, with the area in square inches.
    return guarded([=] { return zev::hydraulics::froudeNumber(flow, topWidth, area); });
}

ZEV_API(double)
zev_manningDiameter(int32_t shape, double manningN, double flow, double slope) noexcept
{
    return guarded([=] { return zev::hydraulics::manningSize(shape, manningN, flow, slope); });
}

ZEV_API(double) zev_pressurizedDiameter(int32_t shape, double flow, double velocity) noexcept
{
    return guarded([=] { return zev::hydraulics::pressurizedSize(shape, flow, velocity); });
}

ZEV_API(FlowState)
zev_pressurizedFlow(int32_t shape, double rise, double span, double flow) noexcept
{
    // The FlowState is fully built before the guard's destructor runs, so its arithmetic is
    // finished by the time the host's floating-point settings return.
    return guarded([=] { return zev::hydraulics::pressurizedFlow(shape, rise, span, flow); });
}

ZEV_API(FlowState) zev_manningFullFlow(int32_t shape, double rise, double span, double manningN,
                                       double flow, double slope) noexcept
{
    return guarded([=] {
        return zev::hydraulics::manningFullFlow(shape, rise, span, manningN, flow, slope);
    });
}

ZEV_API(FlowState) zev_normalDepth(int32_t shape, double rise, double span, double manningN,
                                   double flow, double slope) noexcept
{
    // A depth search that finds nothing reports it as an all-zero FlowState, not as a code. Each
    // narrowing keeps a tenth of the bracket: 0 to 20 in, narrowed at 6 in, leaves 4 to 6 in, and
    // the next trials are 0.2 in apart.
    return guarded(
        [=] { return zev::hydraulics::normalDepth(shape, rise, span, manningN, flow, slope); });
}

ZEV_API(FlowState) zev_criticalDepth(int32_t shape, double rise, double span, double manningN,
                                     double flow, double slope) noexcept
{
    return guarded(
        [=] { return zev::hydraulics::criticalDepth(shape, rise, span, manningN, flow, slope); });
}

}  // extern "C"
