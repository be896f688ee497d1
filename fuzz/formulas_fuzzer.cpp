// Fuzz target: the formula exports on arguments from the fuzzer's bytes.
//
// Each input is a series of calls. Every call is made twice, once as a well-behaved host makes it
// and once with the floating-point environment the input chooses (traps unmasked, another
// rounding mode); the exports must give the same bits both times and hand the environment back as
// they found it. The sanitizers stop at any memory error or undefined behaviour; fuzz_support.hpp
// stops at a call slower than 100 ms.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formula_exports.hpp"
#include "fuzz_support.hpp"

namespace {

using zev::fuzz::callAsHost;
using zev::fuzz::fuzzedDouble;
using zev::fuzz::fuzzedShape;
using zev::fuzz::HostEnvironment;

using zev::formulas::FormulaArguments;

// A point of arguments and the soil group's text it points to.
struct FuzzedPoint {
    FormulaArguments arguments;
    std::string soilGroup;
};

void fuzzedPoint(FuzzedDataProvider &data, FuzzedPoint &point)
{
    FormulaArguments &g = point.arguments;
    g.shape = fuzzedShape(data);
    g.rise = fuzzedDouble(data, 6, 144);
    g.span = data.ConsumeBool() ? g.rise : fuzzedDouble(data, 6, 240);
    g.depth = fuzzedDouble(data, 0, g.rise);
    g.manningN = fuzzedDouble(data, 0.009, 0.03);
    g.flow = fuzzedDouble(data, 0, 500);
    g.slope = fuzzedDouble(data, 0, 0.1);
    g.hydraulicRadius = fuzzedDouble(data, 0, 36);
    g.velocity = fuzzedDouble(data, 0, 20);
    g.topWidth = fuzzedDouble(data, 0, 240);
    g.area = fuzzedDouble(data, 0, 30000);
    g.pressureVelocity = fuzzedDouble(data, 0, 20);
    g.idfCoeff1 = fuzzedDouble(data, 0.5, 2);
    g.idfCoeff2 = fuzzedDouble(data, 20, 200);
    g.idfTimeOffset = fuzzedDouble(data, 0, 30);
    g.idfExponent = fuzzedDouble(data, 0.5, 1);
    for (double &i : g.idfTable)
        i = fuzzedDouble(data, 0.5, 8);
    g.duration = fuzzedDouble(data, 0, 180);
    g.y1 = fuzzedDouble(data, 0, 10);
    g.x1 = fuzzedDouble(data, 0, 120);
    g.y2 = fuzzedDouble(data, 0, 10);
    g.x2 = fuzzedDouble(data, 0, 120);
    g.x = fuzzedDouble(data, 0, 120);
    point.soilGroup = data.ConsumeRandomLengthString(4);
    g.soilGroup = data.ConsumeIntegral<std::uint8_t>() < 16 ? nullptr : point.soilGroup.c_str();
    g.returnPeriod = data.ConsumeBool() ? data.PickValueInArray({2, 5, 10, 25, 50, 100})
                                        : data.ConsumeIntegral<std::int32_t>();
    g.imperviousPercent = fuzzedDouble(data, 0, 100);
    g.runoffCoeff = fuzzedDouble(data, 0.1, 0.95);
    g.urbanCoeffLimit = fuzzedDouble(data, 0.1, 0.95);
    g.intensity = fuzzedDouble(data, 0.5, 8);
    g.acres = fuzzedDouble(data, 0, 60);
    g.convX = fuzzedDouble(data, 0, 120);
    g.tpX = fuzzedDouble(data, 0, 120);
    g.tpPercent = fuzzedDouble(data, 0, 100);
    g.t1 = fuzzedDouble(data, 0, 180);
    g.t2 = fuzzedDouble(data, 0, 60);
    g.minTc = fuzzedDouble(data, 0, 60);
    g.regionalTc = fuzzedDouble(data, 0, 120);
    g.tcA = fuzzedDouble(data, 0.1, 0.95);
    g.tcB = fuzzedDouble(data, 0.1, 0.95);
    g.flowPathLength = fuzzedDouble(data, 0, 2000);
    g.overlandLength = fuzzedDouble(data, 0, 2000);
    g.maxOverlandLength = fuzzedDouble(data, 0, 120);
    g.overlandSlope = fuzzedDouble(data, 0, 0.1);
    g.totalLength = fuzzedDouble(data, 0, 2000);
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

struct Export {
    const char *name;
    std::function<Result(const FormulaArguments &)> call;
};

const std::vector<Export> &formulaExports()
{
    static const std::vector<Export> exports = [] {
        std::vector<Export> all;
        zev::formulas::forEachFormulaExport([&](const char *name, auto row) {
            all.push_back({name, [row](const FormulaArguments &a) {
                               return row(a, [](auto function, auto... arguments) {
                                   return resultOf(function(arguments...));
                               });
                           }});
        });
        return all;
    }();
    return exports;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    while (data.remaining_bytes() > 0) {
        const std::vector<Export> &exports = formulaExports();
        const Export &e = exports[data.ConsumeIntegralInRange<std::size_t>(0, exports.size() - 1)];
        const HostEnvironment host = zev::fuzz::fuzzedEnvironment(data);
        FuzzedPoint point;
        fuzzedPoint(data, point);
        const char *name = e.name;
        const auto call = [&] { return e.call(point.arguments); };
        const Result plain = callAsHost(name, HostEnvironment{}, call);
        const Result hostile = callAsHost(name, host, call);
        if (plain.size != hostile.size || std::memcmp(plain.bytes, hostile.bytes, plain.size) != 0)
            zev::fuzz::fail("gave other bits in the host's floating-point environment", name);
    }
    return 0;
}
