// Evaluates every formula export on a few thousand arguments drawn over the ranges a design uses
// and prints arguments and results as the hexadecimal bits of the doubles, one call per line:
//
//     <export> <call> <argument bits>... = <result bits>...
//
// The arguments come from a fixed pseudo-random sequence, so the program built for Linux and the
// one built for Windows make the same calls; tests/windows/compare_sweeps.py compares their
// results in units in the last place. The mathematical libraries of the two systems round some
// powers, arc cosines and sines differently in the last bit.
//
// Units as in include/zev.h: conduit sizes and depths in inches, lengths in feet, flows in cfs,
// velocities in ft/s, times in minutes, intensities in in/hr.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "zev.h"

namespace {

constexpr int callsPerExport = 1000;

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class Sequence {
public:
    double uniform(double lo, double hi)
    {
        const double unit = static_cast<double>(next() >> 11) * 0x1p-53;
        return lo + unit * (hi - lo);
    }
    int pick(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    std::uint64_t state_ = 20260101;
};

// One call: the arguments it was made with and the doubles it returned.
struct Call {
    std::vector<double> arguments;
    std::vector<double> results;
};

using Draw = std::function<Call(Sequence &)>;

std::vector<double> fields(const FlowState &s)
{
    return {s.depth, s.velocity, s.area, s.wettedPerimeter, s.froude};
}

// A section: box or circle, 6 to 144 in; a circle's rise and span differ a little at times, as
// the diameter is their mean.
struct Section {
    std::int32_t shape;
    double rise, span;
};

Section drawSection(Sequence &seq)
{
    const std::int32_t shape = seq.pick(2) == 0 ? 1 : 0;
    const double rise = seq.uniform(6, 144);
    const double span = shape == 1 ? seq.uniform(6, 144) : rise * seq.uniform(0.95, 1.05);
    return {shape, rise, span};
}

using Geometry = double(ZEV_CALL *)(std::int32_t, double, double, double);
Draw geometry(Geometry f)
{
    return [f](Sequence &seq) {
        const Section s = drawSection(seq);
        const double depth = s.rise * seq.uniform(0, 1);
        return Call{{double(s.shape), s.rise, s.span, depth}, {f(s.shape, s.rise, s.span, depth)}};
    };
}

using StateSolver = FlowState(ZEV_CALL *)(std::int32_t, double, double, double, double, double);
Draw stateSolver(StateSolver f)
{
    return [f](Sequence &seq) {
        const Section s = drawSection(seq);
        const double n = seq.uniform(0.009, 0.025);
        const double flow = seq.uniform(0.1, 300);
        const double slope = seq.uniform(1e-4, 0.05);
        return Call{{double(s.shape), s.rise, s.span, n, flow, slope},
                    fields(f(s.shape, s.rise, s.span, n, flow, slope))};
    };
}

const char *const soilGroups[] = {"A", "B", "C", "D"};
const std::int32_t returnPeriods[] = {2, 5, 10, 25, 50, 100};

using Runoff = double(ZEV_CALL *)(const char *, std::int32_t, double);
Draw runoff(Runoff f)
{
    return [f](Sequence &seq) {
        const int group = seq.pick(4);
        const std::int32_t period = returnPeriods[seq.pick(6)];
        const double impervious = seq.uniform(0, 100);
        return Call{{double(group), double(period), impervious},
                    {f(soilGroups[group], period, impervious)}};
    };
}

struct Export {
    const char *name;
    Draw draw;
};

std::vector<Export> exports()
{
    return {
        {"zev_flowArea", geometry(zev_flowArea)},
        {"zev_wettedPeriteter", geometry(zev_wettedPeriteter)},
        {"zev_flowTopWidth", geometry(zev_flowTopWidth)},
        {"zev_manningVelocity",
         [](Sequence &seq) {
             const double n = seq.uniform(0.009, 0.025), r = seq.uniform(0.05, 3);
             const double s = seq.uniform(1e-4, 0.05);
             return Call{{n, r, s}, {zev_manningVelocity(n, r, s)}};
         }},
        {"zev_frictionSlope",
         [](Sequence &seq) {
             const double n = seq.uniform(0.009, 0.025), v = seq.uniform(0.5, 20);
             const double r = seq.uniform(0.05, 3);
             return Call{{n, v, r}, {zev_frictionSlope(n, v, r)}};
         }},
        {"zev_froudeNumber",
         [](Sequence &seq) {
             const double q = seq.uniform(0.1, 300), w = seq.uniform(0.5, 12);
             const double a = seq.uniform(0.1, 100);
             return Call{{q, w, a}, {zev_froudeNumber(q, w, a)}};
         }},
        {"zev_manningDiameter",
         [](Sequence &seq) {
             const std::int32_t shape = seq.pick(2) == 0 ? 1 : 0;
             const double n = seq.uniform(0.009, 0.025), q = seq.uniform(0.1, 300);
             const double s = seq.uniform(1e-4, 0.05);
             return Call{{double(shape), n, q, s}, {zev_manningDiameter(shape, n, q, s)}};
         }},
        {"zev_pressurizedDiameter",
         [](Sequence &seq) {
             const std::int32_t shape = seq.pick(2) == 0 ? 1 : 0;
             const double q = seq.uniform(0.1, 300), v = seq.uniform(0.5, 20);
             return Call{{double(shape), q, v}, {zev_pressurizedDiameter(shape, q, v)}};
         }},
        {"zev_pressurizedFlow",
         [](Sequence &seq) {
             const Section s = drawSection(seq);
             const double q = seq.uniform(0.1, 300);
             return Call{{double(s.shape), s.rise, s.span, q},
                         fields(zev_pressurizedFlow(s.shape, s.rise, s.span, q))};
         }},
        {"zev_manningFullFlow", stateSolver(zev_manningFullFlow)},
        {"zev_normalDepth", stateSolver(zev_normalDepth)},
        {"zev_criticalDepth", stateSolver(zev_criticalDepth)},
        {"zev_calcIntensity",
         [](Sequence &seq) {
             const double c1 = seq.uniform(20, 200), t = seq.uniform(5, 180);
             const double c2 = seq.uniform(0.5, 2), offset = seq.uniform(0, 20);
             const double exponent = seq.uniform(0.5, 1.1);
             return Call{{c1, t, c2, offset, exponent},
                         {zev_calcIntensity(c1, t, c2, offset, exponent)}};
         }},
        {"zev_calcIntensityTable",
         [](Sequence &seq) {
             // a falling table: each intensity below the one before
             double i[7];
             i[0] = seq.uniform(4, 10);
             for (int k = 1; k < 7; ++k)
                 i[k] = i[k - 1] * seq.uniform(0.6, 0.95);
             const double t = seq.uniform(1, 200);
             return Call{{t, i[0], i[1], i[2], i[3], i[4], i[5], i[6]},
                         {zev_calcIntensityTable(t, i[0], i[1], i[2], i[3], i[4], i[5], i[6])}};
         }},
        {"zev_linterp",
         [](Sequence &seq) {
             const double y1 = seq.uniform(0, 10), x1 = seq.uniform(5, 60);
             const double y2 = seq.uniform(0, 10), x2 = x1 + seq.uniform(5, 60);
             const double x = seq.uniform(x1, x2);
             return Call{{y1, x1, y2, x2, x}, {zev_linterp(y1, x1, y2, x2, x)}};
         }},
        {"zev_runoffCoeff", runoff(zev_runoffCoeff)},
        {"zev_runoffCoeffCorr", runoff(zev_runoffCoeffCorr)},
        {"zev_calcRationalFlow",
         [](Sequence &seq) {
             const double c = seq.uniform(0.1, 0.95), i = seq.uniform(1, 10);
             const double a = seq.uniform(0.1, 50);
             return Call{{c, i, a}, {zev_calcRationalFlow(c, i, a)}};
         }},
        {"zev_calcConvCoeff",
         [](Sequence &seq) {
             const double x = seq.uniform(-5, 105);
             return Call{{x}, {zev_calcConvCoeff(x)}};
         }},
        {"zev_calcTp",
         [](Sequence &seq) {
             const double x = seq.uniform(0, 100), p = seq.uniform(0, 100);
             return Call{{x, p}, {zev_calcTp(x, p)}};
         }},
        {"zev_calcTc",
         [](Sequence &seq) {
             const double t1 = seq.uniform(0, 40), t2 = seq.uniform(0, 30);
             const double minTc = seq.pick(2) == 0 ? 5 : 10, regional = seq.uniform(10, 40);
             const double a = seq.uniform(0, 1), b = seq.uniform(0, 1);
             return Call{{t1, t2, minTc, regional, a, b},
                         {zev_calcTc(t1, t2, minTc, regional, a, b)}};
         }},
        {"zev_calcRegionalTc",
         [](Sequence &seq) {
             const double length = seq.uniform(0, 5000);
             return Call{{length}, {zev_calcRegionalTc(length)}};
         }},
        {"zev_calcMinTc",
         [](Sequence &seq) {
             const double c = seq.uniform(0.1, 0.95), limit = seq.uniform(0.3, 0.7);
             return Call{{c, limit}, {zev_calcMinTc(c, limit)}};
         }},
        {"zev_flowTravelTime",
         [](Sequence &seq) {
             const double length = seq.uniform(0, 3000), v = seq.uniform(0.5, 10);
             return Call{{length, v}, {zev_flowTravelTime(length, v)}};
         }},
        {"zev_initialFlowTime",
         [](Sequence &seq) {
             const double c = seq.uniform(0.1, 0.95), length = seq.uniform(10, 500);
             const double slope = seq.uniform(0.002, 0.2);
             return Call{{c, length, slope}, {zev_initialFlowTime(c, length, slope)}};
         }},
        {"zev_calcChannelLen",
         [](Sequence &seq) {
             const double total = seq.uniform(0, 3000), overland = seq.uniform(0, 600);
             return Call{{total, overland}, {zev_calcChannelLen(total, overland)}};
         }},
        {"zev_calcOverlandLen",
         [](Sequence &seq) {
             const double length = seq.uniform(0, 1000), cap = seq.uniform(50, 500);
             return Call{{length, cap}, {zev_calcOverlandLen(length, cap)}};
         }},
    };
}

void printBits(double value)
{
    std::printf(" %016" PRIx64, std::bit_cast<std::uint64_t>(value));
}

}  // namespace

int main()
{
    Sequence seq;
    for (const Export &e : exports()) {
        for (int k = 0; k < callsPerExport; ++k) {
            const Call call = e.draw(seq);
            std::printf("%s %d", e.name, k);
            for (double a : call.arguments)
                printBits(a);
            std::printf(" =");
            for (double r : call.results)
                printBits(r);
            std::printf("\n");
        }
    }
    return 0;
}
