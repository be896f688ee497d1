// The formula exports keep no state, so hosts may call them from any thread: eight threads call
// every one of them at once, each thread in its own floating-point environment (a rounding mode
// of its own, some with the traps unmasked), and every result must be the bits of a serial call.
// The tsan preset runs this test under ThreadSanitizer, which also reports any shared state the
// exports touch without synchronisation.
#include <atomic>
#include <cfenv>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "formula_exports.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::formulas::FormulaArguments;

// A result as bytes, so that two results compare exactly, NaN included.
struct Bits {
    unsigned char bytes[sizeof(FlowState)] = {};

    static Bits of(double v)
    {
        Bits b;
        std::memcpy(b.bytes, &v, sizeof v);
        return b;
    }
    static Bits of(const FlowState &s)
    {
        Bits b;
        std::memcpy(b.bytes, &s, sizeof s);
        return b;
    }
    bool operator==(const Bits &o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

// Design values and the edges of the exports' guards, one family of arguments at a time (the
// others keep FormulaArguments' values). The arguments are worked out here, so that the threads do
// no arithmetic of their own in their rounding modes.
std::vector<FormulaArguments> argumentPoints()
{
    std::vector<FormulaArguments> points;
    const auto section = [](std::int32_t shape, double rise) {
        FormulaArguments a;
        a.shape = shape;
        a.rise = rise;
        a.span = shape == 1 ? 1.5 * rise : rise;
        return a;
    };
    // Sections at depths from dry to above the crown, and flows in them on flat to steep slopes.
    for (const std::int32_t shape : {0, 1, 7}) {
        for (const double rise : {12.0, 30.0, 72.0}) {
            for (const double y : {0.0, rise / 10, rise / 2, 0.8 * rise, rise, rise + 1}) {
                FormulaArguments a = section(shape, rise);
                a.depth = y;
                points.push_back(a);
            }
            for (const double q : {0.0, 0.5, 8.0, 60.0, 400.0})
                for (const double s : {0.0, 0.002, 0.03}) {
                    FormulaArguments a = section(shape, rise);
                    a.flow = q;
                    a.slope = s;
                    a.topWidth = a.span;
                    a.area = a.rise * a.span / 2;
                    points.push_back(a);
                }
        }
    }
    // Depths in sevenths of the rise and flows with the hydraulic radius of a full circle.
    for (const std::int32_t shape : {0, 1}) {
        for (const double rise : {12.0, 24.0, 60.0}) {
            for (double y = 0; y <= rise; y += rise / 7) {
                FormulaArguments a = section(shape, rise);
                a.depth = y;
                points.push_back(a);
            }
            for (const double q : {0.5, 5.0, 50.0}) {
                FormulaArguments a = section(shape, rise);
                a.flow = q;
                a.velocity = q;
                a.hydraulicRadius = rise / 4;
                a.topWidth = a.span;
                a.area = a.rise * a.span / 2;
                points.push_back(a);
            }
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double r : {0.0, 3.0, 9.0, nan})
        for (const double v : {0.0, 2.5, 12.0}) {
            FormulaArguments a;
            a.hydraulicRadius = r;
            a.velocity = v;
            a.slope = v / 100;
            points.push_back(a);
        }
    for (const double t : {0.0, 5.0, 17.5, 60.0, 150.0}) {
        FormulaArguments a;
        a.duration = a.x = a.t1 = a.tpX = t;
        a.convX = t / 100;
        points.push_back(a);
    }
    for (const char *soil : {"A", "B", "c", "D", "", "X"})
        for (const std::int32_t period : {2, 10, 100, 7})
            for (const double percent : {0.0, 35.0, 100.0}) {
                FormulaArguments a;
                a.soilGroup = soil;
                a.returnPeriod = period;
                a.imperviousPercent = percent;
                points.push_back(a);
            }
    // Catchments and flow paths of no length to a long one, with a fixed runoff coefficient and
    // with one that grows with the length.
    for (const double length : {0.0, 120.0, 900.0})
        for (const double coeff : {0.6, length / 1000}) {
            FormulaArguments a;
            a.flowPathLength = a.overlandLength = length;
            a.acres = length / 100;
            a.runoffCoeff = coeff;
            a.urbanCoeffLimit = 0.5;
            a.velocity = 2.5;
            points.push_back(a);
        }
    return points;
}

// Every formula export at every point.
std::vector<std::function<Bits()>> everyFormulaCall()
{
    const auto bits = [](auto function, auto... arguments) {
        return Bits::of(function(arguments...));
    };
    std::vector<std::function<Bits()>> calls;
    for (const FormulaArguments &point : argumentPoints())
        zev::formulas::forEachFormulaExport(
            [&](const char *, auto row) { calls.push_back([=] { return row(point, bits); }); });
    return calls;
}

// Thread t runs with this environment; thread 0 is the plain host.
void enterEnvironment(int thread)
{
    static constexpr int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    std::fesetround(modes[thread % 4]);
#if !defined(_WIN32)
    if (thread % 2 == 1)
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
}

TEST(ConcurrentFormulas, EveryFormulaExportFromEightThreadsGivesTheSerialBits)
{
    const std::vector<std::function<Bits()>> calls = everyFormulaCall();
    std::vector<Bits> serial;
    for (const auto &call : calls)
        serial.push_back(call());

    constexpr int threads = 8;
    constexpr int rounds = 4;
    std::atomic<int> ready{0};
    std::vector<std::size_t> mismatches(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            enterEnvironment(t);
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            // Each thread starts at another place in the list, so that different exports run at
            // the same moment as well as the same ones.
            const std::size_t n = calls.size();
            for (int r = 0; r < rounds; ++r)
                for (std::size_t k = 0; k < n; ++k) {
                    const std::size_t i = (k + t * n / threads) % n;
                    if (!(calls[i]() == serial[i]))
                        ++mismatches[t];
                }
        });
    for (std::thread &thread : pool)
        thread.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0u) << "thread " << t;
}

}  // namespace
