// zev_generated_project: writes a generated network (network_generator.hpp) as a zev project file,
// as the generator lays it out, before any design check: about one sewer in a hundred is then
// refused by the backwater analysis, as a first layout of a real network is. For the design
// assistant's tests and timings, and for trying the zev command on a large network. With OUTFALLS,
// a city's network: that many trees of ELEMENTS / OUTFALLS elements each (tree k from seed SEED +
// k, its ids after those of the tree before), each ending at its own outfall.
//
//   zev_generated_project ELEMENTS SEED [OUTFALLS] > project.json
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "network_generator.hpp"

namespace {

void printSystem(const SystemParam &p)
{
    std::printf("  \"system\": {\"useIdfTable\": %" PRId32
                ", \"idfCoeff1\": %.17g, \"idfCoeff2\": %.17g, "
                "\"idfTimeOffset\": %.17g, \"idfExponent\": %.17g, \"idfTable\": [",
                p.useIdfTable, p.idfCoeff1, p.idfCoeff2, p.idfTimeOffset, p.idfExponent);
    for (int k = 0; k < 7; ++k)
        std::printf("%s%.17g", k ? ", " : "", p.idfTable[k]);
    std::printf(
        "], \"urbanCoeffLimit\": %.17g, \"maxOverlandRural\": %.17g, \"maxOverlandUrban\": %.17g, "
        "\"useRegionalTc\": %" PRId32 ", \"minPipeSize\": %.17g, \"pressureVelocity\": %.17g, "
        "\"tailwaterElev\": %.17g, \"minTrenchWidth\": %.17g, \"trenchSideSlope\": %.17g},\n",
        p.urbanCoeffLimit, p.maxOverlandRural, p.maxOverlandUrban, p.useRegionalTc, p.minPipeSize,
        p.pressureVelocity, p.tailwaterElev, p.minTrenchWidth, p.trenchSideSlope);
}

void printElement(ManholeSewer r, std::int32_t parentId, std::int32_t idOffset, bool last)
{
    r.id += idOffset;
    if (parentId != 0)
        parentId += idOffset;
    if (parentId == 0) {
        std::printf("    {\"id\": %" PRId32
                    ", \"groundElev\": %.17g, \"upInvert\": %.17g, \"invertGiven\": 1}%s\n",
                    r.id, r.groundElev, r.upInvert, last ? "" : ",");
        return;
    }
    std::printf(
        "    {\"id\": %" PRId32 ", \"parent\": %" PRId32
        ", \"groundElev\": %.17g, \"shape\": %" PRId32
        ", \"length\": %.17g, \"slope\": %.17g, \"upInvert\": %.17g, \"invertGiven\": %" PRId32
        ", \"manningN\": %.17g, \"overlandCoeff\": %.17g, \"overlandLength\": %.17g, "
        "\"overlandSlope\": %.17g, \"channelLength\": %.17g, \"channelVelocity\": %.17g, "
        "\"caFactor1\": %.17g, \"caFactor2\": %.17g, \"lossCoeff\": %.17g, \"junctionCoeff\": "
        "%.17g}%s\n",
        r.id, parentId, r.groundElev, r.shape, r.length, r.slope, r.upInvert, r.invertGiven,
        r.manningN, r.overlandCoeff, r.overlandLength, r.overlandSlope, r.channelLength,
        r.channelVelocity, r.caFactor1, r.caFactor2, r.lossCoeff, r.junctionCoeff, last ? "" : ",");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: zev_generated_project ELEMENTS SEED [OUTFALLS] > project.json\n");
        return 64;
    }
    const std::size_t elements = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    const std::size_t outfalls = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (outfalls == 0 || elements < 2 * outfalls) {
        std::fprintf(stderr, "zev_generated_project: at least two elements per outfall\n");
        return 64;
    }
    if (outfalls == 1) {
        const zev::bench::NetworkPlan plan(elements, seed);
        std::printf("{\n  \"title\": \"Generated network of %zu elements, seed %s\",\n",
                    plan.size(), argv[2]);
        printSystem(plan.parameters());
        std::printf("  \"elements\": [\n");
        for (std::size_t i = 0; i < plan.size(); ++i)
            printElement(plan.record(i), plan.parentId(i), 0, i + 1 == plan.size());
        std::printf("  ]\n}\n");
        return 0;
    }
    std::printf("{\n  \"title\": \"Generated city of %zu elements in %zu trees, seed %s\",\n",
                elements, outfalls, argv[2]);
    std::int32_t offset = 0;
    for (std::size_t k = 0; k < outfalls; ++k) {
        // The elements shared out evenly, the first trees taking what does not divide.
        const std::size_t size = elements / outfalls + (k < elements % outfalls ? 1 : 0);
        const zev::bench::NetworkPlan plan(size, seed + k);
        if (k == 0) {
            printSystem(plan.parameters());
            std::printf("  \"elements\": [\n");
        }
        for (std::size_t i = 0; i < plan.size(); ++i)
            printElement(plan.record(i), plan.parentId(i), offset,
                         k + 1 == outfalls && i + 1 == plan.size());
        offset += static_cast<std::int32_t>(plan.size());
    }
    std::printf("  ]\n}\n");
    return 0;
}
