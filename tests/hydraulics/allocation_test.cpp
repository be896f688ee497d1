// Conduit hydraulics allocates nothing: every routine works on the stack of its caller.
#include "allocation_counter.hpp"
#include "hydraulics/energy_solvers.hpp"
#include "hydraulics/flow_states.hpp"
#include "hydraulics_test_support.hpp"

namespace {

using namespace zev::hydraulics;

TEST(Allocation, NoneInAnyHydraulicRoutine)
{
    const long before = zev::test::heapAllocations();
    // Every result is added to this sum, which the final check reads, so the compiler cannot drop
    // a call as unused and leave nothing to count.
    double sink = 0;
    for (const std::int32_t shape : {0, 1}) {
        sink += zev_flowArea(shape, 24, 36, 7) + zev_wettedPeriteter(shape, 24, 36, 7) +
                zev_flowTopWidth(shape, 24, 36, 7);
        sink += zev_manningVelocity(0.013, 6, 0.01) + zev_frictionSlope(0.013, 5, 6) +
                zev_froudeNumber(10, 24, 226) + zev_manningDiameter(shape, 0.013, 10, 0.01) +
                zev_pressurizedDiameter(shape, 10, 5);
        sink += zev_pressurizedFlow(shape, 24, 36, 10).velocity;
        sink += zev_manningFullFlow(shape, 24, 36, 0.013, 10, 0.01).velocity;
        const FlowState nd = zev_normalDepth(shape, 24, 36, 0.013, 10, 0.01);
        const FlowState cd = zev_criticalDepth(shape, 24, 36, 0.013, 10, 0.01);
        // The critical depth divides the two branches, so cd must be computed first. It is the
        // bottom of the subcritical bracket here and the top of the supercritical one below, whose
        // state is then the starting point of the step.
        sink += subcriticalDepthAtEnergy(shape, 24, 36, 0, 2, 10, cd.depth, 24).depth;
        const FlowState sc = supercriticalDepthAtEnergy(shape, 24, 36, 0, 2, 10, 1e-8, cd.depth);
        sink += supercriticalStep(shape, 24, 36, sc, 0.01, 1, 0.013).depth + nd.depth;
        sink += zev_criticalDepth(shape, 24, 36, 0.013, 0, 0.01).depth;  // all 11 passes
    }
    EXPECT_EQ(zev::test::heapAllocations(), before);
    EXPECT_GT(sink, 0.0);
}

}  // namespace
