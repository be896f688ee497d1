/*
 * Runs single analyses on the network the library holds, by export or internal routine, and reads
 * the results back as one number. The network has to be built first and the analyses run in the
 * order of analysisStages. Both readers look elements up by the plan's ids, so the plan must be
 * the one the network was built from.
 */
#include "design_run.hpp"

#include <cstring>

#include "core/state.hpp"
#include "network/analyses.hpp"
#include "zev.h"

namespace zev::bench {

const char *stageName(Stage stage)
{
    switch (stage) {
    case Stage::build:
        return "Build";
    case Stage::localContributions:
        return "LocalContributions";
    case Stage::sizing:
        return "Sizing";
    case Stage::backwater:
        return "Backwater";
    case Stage::excavation:
        return "Excavation";
    case Stage::readBack:
        return "ReadBack";
    case Stage::release:
        return "Release";
    }
    return "?";
}

// Build, readBack and release are not analyses and give -1 without a library call.
std::int32_t runAnalysis(Stage stage)
{
    switch (stage) {
    case Stage::localContributions:
        return zev_calcLocalContrib();
    case Stage::sizing:
        return zev_sizeSewers();
    case Stage::backwater:
        return zev_calcBackwater();
    case Stage::excavation:
        return zev_calcExcavaton();
    default:
        return -1;
    }
}

std::int32_t runAnalysisInternal(Stage stage)
{
    core::CalculationState &state = core::state();
    switch (stage) {
    case Stage::localContributions:
        return network::calcLocalContributions(state);
    case Stage::sizing:
        return network::sizeSewers(state);
    case Stage::backwater:
        return network::calcBackwater(state);
    case Stage::excavation:
        return network::calcExcavation(state);
    default:
        return -1;
    }
}

// Whole records are copied out, but only the bits of the excavation volumes and their total enter
// the sum, which may wrap.
std::uint64_t readBack(const NetworkPlan &plan)
{
    std::uint64_t sum = 0;
    ManholeSewer r;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        zev_getManholeSewer(plan.id(i), &r);
        std::uint64_t word;
        std::memcpy(&word, &r.excavationVolume, sizeof word);
        sum += word;
    }
    SystemParam p;
    zev_getSystemParam(&p);
    std::uint64_t word;
    std::memcpy(&word, &p.totalExcavation, sizeof word);
    return sum + word;
}

namespace {

// FNV-1a over bytes.
std::uint64_t digestBytes(std::uint64_t h, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a takes the byte in before multiplying; the product wraps modulo 2^64.
        h ^= bytes[i];
        h *= 0x100000001B3ULL;
    }
    return h;
}

}  // namespace

// Each record's digest seeds the next, so element order counts. Raw bytes are hashed, so 0.0 and
// -0.0 differ. A failed record read gives 0, not a partial digest.
std::uint64_t resultDigest(const NetworkPlan &plan)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    ManholeSewer r;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (zev_getManholeSewer(plan.id(i), &r) != 0)
            return 0;
        h = digestBytes(h, &r, sizeof r);
    }
    SystemParam p;
    zev_getSystemParam(&p);
    return digestBytes(h, &p, sizeof p);
}

}  // namespace zev::bench
