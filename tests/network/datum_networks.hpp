// Networks for the datum-shift tests: the shipped examples as their project files give them, and
// small random networks of sewers of every slope.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zev.h"

namespace zev::test::datum {

struct Network {
    std::string name;
    SystemParam param;
    // (parent id, record), parents before their upstream elements; the outfall's parent is 0.
    std::vector<std::pair<std::int32_t, ManholeSewer>> elements;
};

// The project files of examples/, the refused first layout included (empty when this build has
// no JSON reader).
std::vector<Network> shippedExamples();

// `count` networks of one to seven sewers each, seeded: steep, mild, flat and adverse sewers of
// given sizes and flows, dropping into their manholes or not, under a tailwater anywhere from
// below the lowest outlet's invert to above its crown.
std::vector<Network> smallNetworks(int count, std::uint64_t seed);

}  // namespace zev::test::datum
