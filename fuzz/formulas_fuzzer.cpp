// Fuzz target: the formula exports on arguments from the fuzzer's bytes.
//
// Each input is a series of calls. Every call is made twice, once as a well-behaved host makes it
// and once with the floating-point environment the input chooses (traps unmasked, another
// rounding mode); the exports must give the same bits both times and hand the environment back as
// they found it. The sanitizers stop at any memory error or undefined behaviour; fuzz_support.hpp
// stops at a call slower than 100 ms.
#include <cstring>
#include <string>

#include "fuzz_support.hpp"
#include "zev.h"

namespace {

using zev::fuzz::callAsHost;
using zev::fuzz::fuzzedDouble;
using zev::fuzz::fuzzedShape;
using zev::fuzz::HostEnvironment;

struct Arguments {
    std::int32_t shape;
    double rise, span, depth, manningN, flow, slope, velocity, radius, width, area;
    double t, c1, c2, offset, exponent, table[7];
    double y1, x1, y2, x2, x;
    std::string soilGroup;
    bool nullSoilGroup;
    std::int32_t returnPeriod;
    double percent, length, a, b, c, limit;
};

Arguments fuzzedArguments(FuzzedDataProvider &data)
{
    Arguments g;
    g.shape = fuzzedShape(data);
    g.rise = fuzzedDouble(data, 6, 144);
    g.span = data.ConsumeBool() ? g.rise : fuzzedDouble(data, 6, 240);
    g.depth = fuzzedDouble(data, 0, g.rise);
    g.manningN = fuzzedDouble(data, 0.009, 0.03);
    g.flow = fuzzedDouble(data, 0, 500);
    g.slope = fuzzedDouble(data, 0, 0.1);
    g.velocity = fuzzedDouble(data, 0, 20);
    g.radius = fuzzedDouble(data, 0, 36);
    g.width = fuzzedDouble(data, 0, 240);
    g.area = fuzzedDouble(data, 0, 30000);
    g.t = fuzzedDouble(data, 0, 180);
    g.c1 = fuzzedDouble(data, 0.5, 2);
    g.c2 = fuzzedDouble(data, 20, 200);
    g.offset = fuzzedDouble(data, 0, 30);
    g.exponent = fuzzedDouble(data, 0.5, 1);
    for (double &i : g.table)
        i = fuzzedDouble(data, 0.5, 8);
    g.y1 = fuzzedDouble(data, 0, 10);
    g.x1 = fuzzedDouble(data, 0, 120);
    g.y2 = fuzzedDouble(data, 0, 10);
    g.x2 = fuzzedDouble(data, 0, 120);
    g.x = fuzzedDouble(data, 0, 120);
    g.soilGroup = data.ConsumeRandomLengthString(4);
    g.nullSoilGroup = data.ConsumeIntegral<std::uint8_t>() < 16;
    g.returnPeriod = data.ConsumeBool() ? data.PickValueInArray({2, 5, 10, 25, 50, 100})
                                        : data.ConsumeIntegral<std::int32_t>();
    g.percent = fuzzedDouble(data, 0, 100);
    g.length = fuzzedDouble(data, 0, 2000);
    g.a = fuzzedDouble(data, 0, 60);
    g.b = fuzzedDouble(data, 0, 60);
    g.c = fuzzedDouble(data, 0.1, 0.95);
    g.limit = fuzzedDouble(data, 0.1, 0.95);
    return g;
}

// One export's result as bytes, so that two results compare exactly, NaN included.
struct Result {
    unsigned char bytes[sizeof(FlowState)];
    std::size_t size;
};

Result resultOf(double value)
{
    Result r{};
    std::memcpy(r.bytes, &value, sizeof value);
    r.size = sizeof value;
    return r;
}

Result resultOf(const FlowState &state)
{
    Result r{};
    std::memcpy(r.bytes, &state, sizeof state);
    r.size = sizeof state;
    return r;
}

constexpr int exportCount = 27;

const char *const exportNames[exportCount] = {
    "zev_flowArea", "zev_wettedPeriteter", "zev_flowTopWidth", "zev_manningVelocity",
    "zev_frictionSlope", "zev_froudeNumber", "zev_manningDiameter", "zev_pressurizedDiameter",
    "zev_pressurizedFlow", "zev_manningFullFlow", "zev_normalDepth", "zev_criticalDepth",
    "zev_calcIntensity", "zev_calcIntensityTable", "zev_linterp", "zev_runoffCoeff",
    "zev_runoffCoeffCorr", "zev_calcRationalFlow", "zev_calcConvCoeff", "zev_calcTp",
    "zev_calcTc", "zev_calcRegionalTc", "zev_calcMinTc", "zev_flowTravelTime",
    "zev_initialFlowTime", "zev_calcChannelLen", "zev_calcOverlandLen",
};

Result callExport(int which, const Arguments &g)
{
    const char *soil = g.nullSoilGroup ? nullptr : g.soilGroup.c_str();
    switch (which) {
    case 0:
        return resultOf(zev_flowArea(g.shape, g.rise, g.span, g.depth));
    case 1:
        return resultOf(zev_wettedPeriteter(g.shape, g.rise, g.span, g.depth));
    case 2:
        return resultOf(zev_flowTopWidth(g.shape, g.rise, g.span, g.depth));
    case 3:
        return resultOf(zev_manningVelocity(g.manningN, g.radius, g.slope));
    case 4:
        return resultOf(zev_frictionSlope(g.manningN, g.velocity, g.radius));
    case 5:
        return resultOf(zev_froudeNumber(g.flow, g.width, g.area));
    case 6:
        return resultOf(zev_manningDiameter(g.shape, g.manningN, g.flow, g.slope));
    case 7:
        return resultOf(zev_pressurizedDiameter(g.shape, g.flow, g.velocity));
    case 8:
        return resultOf(zev_pressurizedFlow(g.shape, g.rise, g.span, g.flow));
    case 9:
        return resultOf(zev_manningFullFlow(g.shape, g.rise, g.span, g.manningN, g.flow, g.slope));
    case 10:
        return resultOf(zev_normalDepth(g.shape, g.rise, g.span, g.manningN, g.flow, g.slope));
    case 11:
        return resultOf(zev_criticalDepth(g.shape, g.rise, g.span, g.manningN, g.flow, g.slope));
    case 12:
        return resultOf(zev_calcIntensity(g.c1, g.t, g.c2, g.offset, g.exponent));
    case 13:
        return resultOf(zev_calcIntensityTable(g.t, g.table[0], g.table[1], g.table[2],
                                               g.table[3], g.table[4], g.table[5], g.table[6]));
    case 14:
        return resultOf(zev_linterp(g.y1, g.x1, g.y2, g.x2, g.x));
    case 15:
        return resultOf(zev_runoffCoeff(soil, g.returnPeriod, g.percent));
    case 16:
        return resultOf(zev_runoffCoeffCorr(soil, g.returnPeriod, g.percent));
    case 17:
        return resultOf(zev_calcRationalFlow(g.c, g.table[0], g.a));
    case 18:
        return resultOf(zev_calcConvCoeff(g.x));
    case 19:
        return resultOf(zev_calcTp(g.x, g.percent));
    case 20:
        return resultOf(zev_calcTc(g.t, g.a, g.b, g.x, g.c, g.limit));
    case 21:
        return resultOf(zev_calcRegionalTc(g.length));
    case 22:
        return resultOf(zev_calcMinTc(g.c, g.limit));
    case 23:
        return resultOf(zev_flowTravelTime(g.length, g.velocity));
    case 24:
        return resultOf(zev_initialFlowTime(g.c, g.length, g.slope));
    case 25:
        return resultOf(zev_calcChannelLen(g.length, g.x));
    default:
        return resultOf(zev_calcOverlandLen(g.length, g.x));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    while (data.remaining_bytes() > 0) {
        const int which = data.ConsumeIntegralInRange(0, exportCount - 1);
        const HostEnvironment host = zev::fuzz::fuzzedEnvironment(data);
        const Arguments g = fuzzedArguments(data);
        const char *name = exportNames[which];
        const auto call = [&] { return callExport(which, g); };
        const Result plain = callAsHost(name, HostEnvironment{}, call);
        const Result hostile = callAsHost(name, host, call);
        if (plain.size != hostile.size || std::memcmp(plain.bytes, hostile.bytes, plain.size) != 0)
            zev::fuzz::fail("gave other bits in the host's floating-point environment", name);
    }
    return 0;
}
