// Helpers shared by the tests: records with recognisable contents and a library session.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "zev.h"

namespace zev::test {

// A record whose every byte is set (from `seed`), with the given id: a round trip that drops or
// moves any byte shows.
inline ManholeSewer patternedRecord(std::int32_t id, std::uint8_t seed = 0x5a)
{
    ManholeSewer r;
    auto *bytes = reinterpret_cast<unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    r.id = id;
    return r;
}

inline ManholeSewer zeroRecord(std::int32_t id)
{
    ManholeSewer r;
    std::memset(&r, 0, sizeof r);
    r.id = id;
    return r;
}

inline SystemParam zeroParam()
{
    SystemParam p;
    std::memset(&p, 0, sizeof p);
    return p;
}

// The parameter block of a design: intensities from the formula I = 60 / (10 + t) in/hr, overland
// lengths capped at 100 ft (urban, runoff coefficient 0.4 and above) and 300 ft, sizes from 12 in
// up, 3 ft/s in a sewer without slope, the outfall's water at 90 ft, trenches at least 3 ft wide
// whose sides run 0.5 ft out per foot of depth. Tests change the fields their cases turn on.
inline SystemParam designParam()
{
    SystemParam p = zeroParam();
    p.idfCoeff1 = 1;
    p.idfCoeff2 = 60;
    p.idfTimeOffset = 10;
    p.idfExponent = 1;
    p.urbanCoeffLimit = 0.4;
    p.maxOverlandUrban = 100;
    p.maxOverlandRural = 300;
    p.minPipeSize = 12;
    p.pressureVelocity = 3;
    p.tailwaterElev = 90;
    p.minTrenchWidth = 3;
    p.trenchSideSlope = 0.5;
    return p;
}

inline bool sameBytes(const void *a, const void *b, std::size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

// Each test starts and ends with an empty calculation state.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { zev_initialize(); }
    void TearDown() override { zev_finialize(); }

    ManholeSewer get(std::int32_t id)
    {
        ManholeSewer r = zeroRecord(0);
        EXPECT_EQ(zev_getManholeSewer(id, &r), 0) << "element " << id;
        return r;
    }
};

}  // namespace zev::test
