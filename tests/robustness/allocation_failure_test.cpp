// Running out of memory while a network is built: for every k, the k-th allocation of the build
// fails. The refused addition must report it (-1 for the outfall, 5 for any other element), leave
// the network exactly as it was and hold on to nothing; the host can then add the element again,
// finish the network and run the design on it as if nothing had happened.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/allocation.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::core::testing::blocksInUse;
using zev::core::testing::failAllocationAfter;

struct Addition {
    std::int32_t parentId;
    ManholeSewer record;
};

// A small design network: a trunk of manholes 200 ft apart, each with two short laterals, so that
// every kind of link (first child, later sibling, chain) is made and the id index grows several
// times. The records hold plausible design data, so that the analyses have work to do.
std::vector<Addition> designNetwork()
{
    std::vector<Addition> additions;
    auto element = [&additions](std::int32_t id, std::int32_t parentId, double groundFt,
                                double invertFt) {
        ManholeSewer r = zev::test::zeroRecord(id);
        r.overlandCoeff = 0.6;
        r.overlandLength = 150;
        r.overlandSlope = 0.02;
        r.channelLength = 300;
        r.channelVelocity = 2;
        r.caFactor1 = 0.6;
        r.caFactor2 = 1.5;
        r.groundElev = groundFt;
        r.length = 200;
        r.slope = 0.01;
        r.invertGiven = 1;
        r.upInvert = invertFt;
        r.lossCoeff = 0.2;
        r.junctionCoeff = 0.5;
        r.manningN = 0.013;
        additions.push_back({parentId, r});
    };
    element(1, 0, 100, 90);
    std::int32_t next = 2;
    std::int32_t trunk = 1;
    for (int k = 1; k <= 12; ++k) {
        const std::int32_t manhole = next++;
        element(manhole, trunk, 100 + 2 * k, 90 + 2 * k);
        for (int lateral = 0; lateral < 2; ++lateral)
            element(next++, manhole, 103 + 2 * k, 93 + 2 * k);
        trunk = manhole;
    }
    return additions;
}

SystemParam designParameters()
{
    SystemParam p = zev::test::designParam();
    p.idfCoeff2 = 55;
    p.idfExponent = 0.75;
    p.urbanCoeffLimit = 0.5;
    p.maxOverlandUrban = 150;
    p.tailwaterElev = 91;
    return p;
}

// Every record the library holds, in the order of addition, and the parameter block.
struct Results {
    std::vector<ManholeSewer> records;
    SystemParam param;
};

Results readAll(const std::vector<Addition> &additions, std::size_t count)
{
    Results results;
    for (std::size_t i = 0; i < count; ++i) {
        ManholeSewer r = zev::test::zeroRecord(0);
        EXPECT_EQ(zev_getManholeSewer(additions[i].record.id, &r), 0);
        results.records.push_back(r);
    }
    zev_getSystemParam(&results.param);
    return results;
}

bool same(const Results &a, const Results &b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i)
        if (!zev::test::sameBytes(&a.records[i], &b.records[i], sizeof(ManholeSewer)))
            return false;
    return zev::test::sameBytes(&a.param, &b.param, sizeof(SystemParam));
}

void runDesign()
{
    EXPECT_EQ(zev_calcExcavaton(), 0);
}

TEST(AllocationFailure, EveryAllocationOfABuildMayFailWithoutHarm)
{
    const std::vector<Addition> additions = designNetwork();
    const SystemParam param = designParameters();

    // The design of the network built without any failure.
    zev_initialize();
    zev_setSystemParam(&param);
    for (const Addition &a : additions)
        ASSERT_EQ(zev_addManholeSewer(a.parentId, &a.record), 0);
    runDesign();
    const Results expected = readAll(additions, additions.size());
    zev_finialize();
    ASSERT_EQ(blocksInUse(), 0);

    // k counts the allocations the build makes before the failing one; once k passes them all,
    // no addition fails and the loop ends.
    long failures = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " fails");
        zev_initialize();
        zev_setSystemParam(&param);
        failAllocationAfter(k);
        bool failed = false;
        for (std::size_t i = 0; i < additions.size(); ++i) {
            const Addition &a = additions[i];
            const Results before = readAll(additions, i);
            const long blocksBefore = blocksInUse();
            const std::int32_t code = zev_addManholeSewer(a.parentId, &a.record);
            if (code == 0)
                continue;

            ASSERT_FALSE(failed) << "one allocation was set to fail, a second addition failed";
            failed = true;
            ++failures;
            EXPECT_EQ(code, i == 0 ? -1 : 5) << "element " << a.record.id;
            EXPECT_EQ(blocksInUse(), blocksBefore) << "the refused addition kept memory";
            ManholeSewer r = zev::test::zeroRecord(0);
            EXPECT_EQ(zev_getManholeSewer(a.record.id, &r), i == 0 ? 1 : 3)
                << "the refused element is in the network";
            EXPECT_TRUE(same(readAll(additions, i), before)) << "the network changed";

            ASSERT_EQ(zev_addManholeSewer(a.parentId, &a.record), 0)
                << "the element cannot be added once memory is there again";
        }
        runDesign();
        EXPECT_TRUE(same(readAll(additions, additions.size()), expected))
            << "the design differs from that of a network built without failure";
        zev_finialize();
        EXPECT_EQ(blocksInUse(), 0) << "blocks leaked";
        if (!failed) {
            failAllocationAfter(-1);
            break;
        }
    }
    // Each node is one allocation, and the index grows a few times besides.
    EXPECT_GT(failures, static_cast<long>(additions.size()));
}

}  // namespace
