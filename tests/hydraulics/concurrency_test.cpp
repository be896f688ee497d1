// The formula exports keep no state: called from several threads at once they give the bits they
// give serially.
#include <cstring>
#include <thread>
#include <vector>

#include "hydraulics_test_support.hpp"

namespace {

// Every formula export over a small grid of sections, depths and flows, in a fixed order.
std::vector<double> everyFormula()
{
    std::vector<double> out;
    // Flattens the five fields of a state into the list, so a whole run is one plain array of
    // doubles that can be compared in one go.
    const auto keep = [&](const FlowState &s) {
        out.insert(out.end(), {s.depth, s.velocity, s.area, s.wettedPerimeter, s.froude});
    };
    for (const std::int32_t shape : {0, 1}) {
        for (const double rise : {12.0, 24.0, 60.0}) {
            const double span = shape == 1 ? 1.5 * rise : rise;
            // The depth is a running sum of sevenths, so rounding decides whether the rise itself
            // is visited. The arithmetic is the same in each run, so the length of the list does
            // not vary.
            for (double y = 0; y <= rise; y += rise / 7) {
                out.push_back(zev_flowArea(shape, rise, span, y));
                out.push_back(zev_wettedPeriteter(shape, rise, span, y));
                out.push_back(zev_flowTopWidth(shape, rise, span, y));
            }
            for (const double q : {0.5, 5.0, 50.0}) {
                out.push_back(zev_manningVelocity(0.013, rise / 4, 0.005));
                out.push_back(zev_frictionSlope(0.013, q, rise / 4));
                out.push_back(zev_froudeNumber(q, span, rise * span / 2));
                out.push_back(zev_manningDiameter(shape, 0.013, q, 0.005));
                out.push_back(zev_pressurizedDiameter(shape, q, 3));
                keep(zev_pressurizedFlow(shape, rise, span, q));
                keep(zev_manningFullFlow(shape, rise, span, 0.013, q, 0.005));
                keep(zev_normalDepth(shape, rise, span, 0.013, q, 0.005));
                keep(zev_criticalDepth(shape, rise, span, 0.013, q, 0.005));
            }
        }
    }
    return out;
}

TEST(FormulaExports, ConcurrentCallsGiveTheSerialBits)
{
    const std::vector<double> serial = everyFormula();
    constexpr int threads = 8, rounds = 20;
    // One slot per thread, sized before the threads start: no two threads write the same element,
    // and no lock is needed.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                const std::vector<double> got = everyFormula();
                // The sizes are compared first so that memcmp cannot read past the shorter list.
                // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
                if (got.size() != serial.size() ||
                    std::memcmp(got.data(), serial.data(), got.size() * sizeof(double)) != 0)
                    ++mismatches[t];
            }
        });
    // The joins must come before the counts are read, and before the pool and the captured locals
    // go out of scope.
    for (std::thread &th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
