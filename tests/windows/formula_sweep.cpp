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
#include <vector>

#include "formula_exports.hpp"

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

using zev::formulas::FormulaArguments;

// One point of the sweep: every argument drawn over the range a design uses; a circle's rise and
// span differ a little at times, as the diameter is their mean; the intensity table falls; the
// interpolation's x lies between its two points.
FormulaArguments draw(Sequence &seq)
{
    static const char *const soilGroups[] = {"A", "B", "C", "D"};
    static const std::int32_t returnPeriods[] = {2, 5, 10, 25, 50, 100};
    FormulaArguments a;
    a.shape = seq.pick(2) == 0 ? 1 : 0;
    a.rise = seq.uniform(6, 144);
    a.span = a.shape == 1 ? seq.uniform(6, 144) : a.rise * seq.uniform(0.95, 1.05);
    a.depth = a.rise * seq.uniform(0, 1);
    a.manningN = seq.uniform(0.009, 0.025);
    a.flow = seq.uniform(0.1, 300);
    a.slope = seq.uniform(1e-4, 0.05);
    a.hydraulicRadius = seq.uniform(0.05, 3);
    a.velocity = seq.uniform(0.5, 20);
    a.topWidth = seq.uniform(0.5, 12);
    a.area = seq.uniform(0.1, 100);
    a.pressureVelocity = seq.uniform(0.5, 20);
    a.idfCoeff1 = seq.uniform(20, 200);
    a.idfCoeff2 = seq.uniform(0.5, 2);
    a.idfTimeOffset = seq.uniform(0, 20);
    a.idfExponent = seq.uniform(0.5, 1.1);
    a.idfTable[0] = seq.uniform(4, 10);
    for (int k = 1; k < 7; ++k)
        a.idfTable[k] = a.idfTable[k - 1] * seq.uniform(0.6, 0.95);
    a.duration = seq.uniform(1, 200);
    a.y1 = seq.uniform(0, 10);
    a.x1 = seq.uniform(5, 60);
    a.y2 = seq.uniform(0, 10);
    a.x2 = a.x1 + seq.uniform(5, 60);
    a.x = seq.uniform(a.x1, a.x2);
    a.soilGroup = soilGroups[seq.pick(4)];
    a.returnPeriod = returnPeriods[seq.pick(6)];
    a.imperviousPercent = seq.uniform(0, 100);
    a.runoffCoeff = seq.uniform(0.1, 0.95);
    a.urbanCoeffLimit = seq.uniform(0.3, 0.7);
    a.intensity = seq.uniform(1, 10);
    a.acres = seq.uniform(0.1, 50);
    a.convX = seq.uniform(-5, 105);
    a.tpX = seq.uniform(0, 100);
    a.tpPercent = seq.uniform(0, 100);
    a.t1 = seq.uniform(0, 40);
    a.t2 = seq.uniform(0, 30);
    a.minTc = seq.pick(2) == 0 ? 5 : 10;
    a.regionalTc = seq.uniform(10, 40);
    a.tcA = seq.uniform(0, 1);
    a.tcB = seq.uniform(0, 1);
    a.flowPathLength = seq.uniform(0, 5000);
    a.overlandLength = seq.uniform(0, 1000);
    a.maxOverlandLength = seq.uniform(50, 500);
    a.overlandSlope = seq.uniform(0.002, 0.2);
    a.totalLength = seq.uniform(0, 3000);
    return a;
}

// An argument as the double printed for it: a soil group by the code of its letter.
double printed(double value) { return value; }
double printed(std::int32_t value) { return value; }
double printed(const char *soilGroup) { return static_cast<unsigned char>(soilGroup[0]); }

std::vector<double> results(double value) { return {value}; }
std::vector<double> results(const FlowState &s)
{
    return {s.depth, s.velocity, s.area, s.wettedPerimeter, s.froude};
}

void printBits(double value) { std::printf(" %016" PRIx64, std::bit_cast<std::uint64_t>(value)); }

}  // namespace

int main()
{
    Sequence seq;
    zev::formulas::forEachFormulaExport([&](const char *name, auto row) {
        for (int k = 0; k < callsPerExport; ++k) {
            const FormulaArguments point = draw(seq);
            row(point, [&](auto function, auto... arguments) {
                std::printf("%s %d", name, k);
                (printBits(printed(arguments)), ...);
                std::printf(" =");
                for (double r : results(function(arguments...)))
                    printBits(r);
                std::printf("\n");
                return 0;
            });
        }
    });
    return 0;
}
