// The formula exports keep no state, so hosts may call them from any thread: eight threads call
// every one of them at once, each thread in its own floating-point environment (a rounding mode
// of its own, some with the traps unmasked), and every result must be the bits of a serial call.
// The tsan preset runs this test under ThreadSanitizer, which also reports any shared state the
// exports touch without synchronisation.
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "zev_test_support.hpp"

namespace {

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

// Every formula export over design values and the edges of its guards. The arguments are worked
// out here, so that the threads do no arithmetic of their own in their rounding modes.
std::vector<std::function<Bits()>> everyFormulaCall()
{
    std::vector<std::function<Bits()>> calls;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::int32_t shape : {0, 1, 7}) {
        for (const double rise : {12.0, 30.0, 72.0}) {
            const double span = shape == 1 ? 1.5 * rise : rise;
            for (const double y : {0.0, rise / 10, rise / 2, 0.8 * rise, rise, rise + 1}) {
                calls.push_back([=] { return Bits::of(zev_flowArea(shape, rise, span, y)); });
                calls.push_back(
                    [=] { return Bits::of(zev_wettedPeriteter(shape, rise, span, y)); });
                calls.push_back([=] { return Bits::of(zev_flowTopWidth(shape, rise, span, y)); });
            }
            for (const double q : {0.0, 0.5, 8.0, 60.0, 400.0}) {
                for (const double s : {0.0, 0.002, 0.03}) {
                    calls.push_back([=] {
                        return Bits::of(zev_manningFullFlow(shape, rise, span, 0.013, q, s));
                    });
                    calls.push_back([=] {
                        return Bits::of(zev_normalDepth(shape, rise, span, 0.013, q, s));
                    });
                    calls.push_back([=] {
                        return Bits::of(zev_criticalDepth(shape, rise, span, 0.013, q, s));
                    });
                    calls.push_back(
                        [=] { return Bits::of(zev_manningDiameter(shape, 0.013, q, s)); });
                }
                calls.push_back(
                    [=] { return Bits::of(zev_pressurizedFlow(shape, rise, span, q)); });
                calls.push_back([=] { return Bits::of(zev_pressurizedDiameter(shape, q, 3)); });
                const double halfArea = rise * span / 2;
                calls.push_back([=] { return Bits::of(zev_froudeNumber(q, span, halfArea)); });
            }
        }
    }
    for (const double r : {0.0, 3.0, 9.0, nan})
        for (const double v : {0.0, 2.5, 12.0}) {
            const double slope = v / 100;
            calls.push_back([=] { return Bits::of(zev_manningVelocity(0.013, r, slope)); });
            calls.push_back([=] { return Bits::of(zev_frictionSlope(0.013, v, r)); });
        }
    for (const double t : {0.0, 5.0, 17.5, 60.0, 150.0}) {
        calls.push_back([=] { return Bits::of(zev_calcIntensity(1, t, 55, 10, 0.75)); });
        calls.push_back([=] {
            return Bits::of(zev_calcIntensityTable(t, 6.9, 5.8, 4.4, 3.7, 3.1, 2.3, 1.4));
        });
        calls.push_back([=] { return Bits::of(zev_linterp(5.8, 10, 4.4, 20, t)); });
        calls.push_back([=] { return Bits::of(zev_calcTc(t, 5, 10, 15, 1, 1)); });
        calls.push_back([=] { return Bits::of(zev_calcTp(t, 40)); });
        const double x = t / 100;
        calls.push_back([=] { return Bits::of(zev_calcConvCoeff(x)); });
    }
    for (const char *soil : {"A", "B", "c", "D", "", "X"})
        for (const std::int32_t period : {2, 10, 100, 7})
            for (const double percent : {0.0, 35.0, 100.0}) {
                calls.push_back([=] { return Bits::of(zev_runoffCoeff(soil, period, percent)); });
                calls.push_back(
                    [=] { return Bits::of(zev_runoffCoeffCorr(soil, period, percent)); });
            }
    for (const double length : {0.0, 120.0, 900.0}) {
        const double acres = length / 100;
        const double coeff = length / 1000;
        calls.push_back([=] { return Bits::of(zev_calcRationalFlow(0.6, 4.2, acres)); });
        calls.push_back([=] { return Bits::of(zev_calcRegionalTc(length)); });
        calls.push_back([=] { return Bits::of(zev_calcMinTc(coeff, 0.5)); });
        calls.push_back([=] { return Bits::of(zev_flowTravelTime(length, 2.5)); });
        calls.push_back([=] { return Bits::of(zev_initialFlowTime(0.6, length, 0.02)); });
        calls.push_back([=] { return Bits::of(zev_calcChannelLen(1000, length)); });
        calls.push_back([=] { return Bits::of(zev_calcOverlandLen(length, 300)); });
    }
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
