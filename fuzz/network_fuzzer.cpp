// Fuzz target: building a network and running the analyses in any order, on records and parameter
// blocks made from the fuzzer's bytes.
//
// Each input is a session of a host: elements added under parents that exist or not (ids from a
// small range, so that duplicates occur), parameter blocks set at any time, the four analyses and
// the read-back in any order and any number of times, allocation failures, a fresh start. Every
// call runs in a floating-point environment the input chooses (fuzz_support.hpp). Besides what
// the sanitizers catch, the session must hold no memory once it is over, a record read back right
// after its addition must be the bytes added, and no call may take more than 100 ms.
#include <cstring>
#include <vector>

#include "core/allocation.hpp"
#include "fuzz_support.hpp"
#include "zev.h"

namespace {

using zev::fuzz::callAsHost;
using zev::fuzz::fuzzedDouble;
using zev::fuzz::fail;

// Enough elements for every kind of junction and for long chains of steep sewers, few enough that
// the slowest analysis stays far inside the time limit under the sanitizers.
constexpr std::size_t maxElements = 32;
constexpr std::size_t maxCalls = 96;

ManholeSewer fuzzedRecord(FuzzedDataProvider &data, std::int32_t id)
{
    ManholeSewer r;
    if (data.ConsumeIntegral<std::uint8_t>() < 16) {
        // Any bytes at all.
        std::memset(&r, 0, sizeof r);
        const std::vector<std::uint8_t> raw = data.ConsumeBytes<std::uint8_t>(sizeof r);
        if (!raw.empty())
            std::memcpy(&r, raw.data(), raw.size());
        r.id = id;
        return r;
    }
    std::memset(&r, 0, sizeof r);
    r.id = id;
    r.overlandCoeff = fuzzedDouble(data, 0.1, 0.95);
    r.overlandLength = fuzzedDouble(data, 0, 600);
    r.overlandSlope = fuzzedDouble(data, 0, 0.1);
    r.channelLength = fuzzedDouble(data, 0, 1000);
    r.channelVelocity = fuzzedDouble(data, 0, 5);
    r.caFactor1 = fuzzedDouble(data, 0, 1);
    r.caFactor2 = fuzzedDouble(data, 0, 10);
    r.groundElev = fuzzedDouble(data, 50, 150);
    r.shape = zev::fuzz::fuzzedShape(data);
    if (data.ConsumeBool()) {
        r.givenRise = fuzzedDouble(data, 0, 120);
        r.givenSpan = fuzzedDouble(data, 0, 120);
    }
    r.length = fuzzedDouble(data, 0, 500);
    r.slope = fuzzedDouble(data, -0.01, 0.1);
    r.invertGiven = data.ConsumeBool() ? 1 : 0;
    r.upInvert = fuzzedDouble(data, 40, 140);
    if (data.ConsumeBool())
        r.givenLocalFlow = fuzzedDouble(data, 0, 20);
    if (data.ConsumeBool())
        r.givenDesignFlow = fuzzedDouble(data, 0, 200);
    r.lossCoeff = fuzzedDouble(data, 0, 1);
    r.junctionCoeff = fuzzedDouble(data, 0, 1);
    r.manningN = fuzzedDouble(data, 0.009, 0.03);
    if (data.ConsumeBool()) {
        // Results of an earlier run that the next analyses start from.
        r.designFlow = fuzzedDouble(data, 0, 200);
        r.rise = fuzzedDouble(data, 0, 120);
        r.span = fuzzedDouble(data, 0, 120);
    }
    return r;
}

SystemParam fuzzedParameters(FuzzedDataProvider &data)
{
    SystemParam p;
    std::memset(&p, 0, sizeof p);
    if (data.ConsumeIntegral<std::uint8_t>() < 16) {
        const std::vector<std::uint8_t> raw = data.ConsumeBytes<std::uint8_t>(sizeof p);
        if (!raw.empty())
            std::memcpy(&p, raw.data(), raw.size());
        return p;
    }
    p.useIdfTable = data.ConsumeBool() ? 1 : data.ConsumeIntegral<std::int32_t>() & 1;
    p.idfCoeff1 = fuzzedDouble(data, 0.5, 2);
    p.idfCoeff2 = fuzzedDouble(data, 20, 200);
    p.idfTimeOffset = fuzzedDouble(data, 0, 30);
    p.idfExponent = fuzzedDouble(data, 0.5, 1);
    for (int k = 0; k < 7; ++k)
        p.idfTable[k] = fuzzedDouble(data, 0.5, 8);
    p.urbanCoeffLimit = fuzzedDouble(data, 0.1, 0.9);
    p.maxOverlandRural = fuzzedDouble(data, 0, 600);
    p.maxOverlandUrban = fuzzedDouble(data, 0, 600);
    p.useRegionalTc = data.ConsumeIntegralInRange(0, 2);
    p.minPipeSize = fuzzedDouble(data, 0, 36);
    p.pressureVelocity = fuzzedDouble(data, 0, 10);
    p.tailwaterElev = fuzzedDouble(data, 40, 140);
    p.minTrenchWidth = fuzzedDouble(data, 0, 10);
    p.trenchSideSlope = fuzzedDouble(data, 0, 2);
    return p;
}

enum Operation : std::uint8_t {
    addElement,
    setParameters,
    localContributions,
    sizing,
    backwater,
    excavation,
    readElement,
    readParameters,
    failAnAllocation,
    startAfresh,
    operationCount
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    zev_initialize();
    std::size_t elements = 0;
    for (std::size_t call = 0; call < maxCalls && data.remaining_bytes() > 0; ++call) {
        const auto operation =
            static_cast<Operation>(data.ConsumeIntegralInRange<int>(0, operationCount - 1));
        const zev::fuzz::HostEnvironment host = zev::fuzz::fuzzedEnvironment(data);
        switch (operation) {
        case addElement: {
            if (elements == maxElements)
                break;
            const std::int32_t id = data.ConsumeIntegralInRange<std::int32_t>(-2, 40);
            const std::int32_t parentId = data.ConsumeIntegralInRange<std::int32_t>(-2, 40);
            const ManholeSewer r = fuzzedRecord(data, id);
            const bool nullRecord = data.ConsumeIntegral<std::uint8_t>() < 8;
            const std::int32_t code = callAsHost("zev_addManholeSewer", host, [&] {
                return zev_addManholeSewer(parentId, nullRecord ? nullptr : &r);
            });
            if (code == 0) {
                ++elements;
                ManholeSewer back;
                if (zev_getManholeSewer(id, &back) == 0 && std::memcmp(&back, &r, sizeof r) != 0)
                    fail("read back other bytes than were added", "zev_getManholeSewer");
            }
            break;
        }
        case setParameters: {
            const SystemParam p = fuzzedParameters(data);
            callAsHost("zev_setSystemParam", host, [&] { return zev_setSystemParam(&p); });
            break;
        }
        case localContributions:
            callAsHost("zev_calcLocalContrib", host, [] { return zev_calcLocalContrib(); });
            break;
        case sizing:
            callAsHost("zev_sizeSewers", host, [] { return zev_sizeSewers(); });
            break;
        case backwater:
            callAsHost("zev_calcBackwater", host, [] { return zev_calcBackwater(); });
            break;
        case excavation:
            callAsHost("zev_calcExcavaton", host, [] { return zev_calcExcavaton(); });
            break;
        case readElement: {
            const std::int32_t id = data.ConsumeIntegralInRange<std::int32_t>(-2, 40);
            ManholeSewer r;
            callAsHost("zev_getManholeSewer", host, [&] { return zev_getManholeSewer(id, &r); });
            break;
        }
        case readParameters: {
            SystemParam p;
            callAsHost("zev_getSystemParam", host, [&] { return zev_getSystemParam(&p); });
            break;
        }
        case failAnAllocation:
            zev::core::testing::failAllocationAfter(data.ConsumeIntegralInRange<long>(0, 3));
            break;
        case startAfresh:
            if (data.ConsumeBool())
                callAsHost("zev_initialize", host, [] { return zev_initialize(); });
            else
                callAsHost("zev_finialize", host, [] { return zev_finialize(); });
            elements = 0;
            break;
        case operationCount:
            break;
        }
    }
    zev::core::testing::failAllocationAfter(-1);
    zev_finialize();
    if (zev::core::testing::blocksInUse() != 0)
        fail("memory still held after zev_finialize", "session");
    return 0;
}
