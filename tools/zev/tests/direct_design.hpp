// A second host, as small as a host can be: it reads an example project with nlohmann-json (and
// its element CSV with libcsv), fills the records field by field through the names of
// include/zev.h, and drives libzev.so in the calling order. The zev command must give exactly its
// results; it shares none of the command's code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

#include "zev.h"

namespace zev::test {

struct DirectResult {
    SystemParam system;
    std::map<std::int32_t, ManholeSewer> records;  // by id
    std::int32_t codes[4];  // local contributions, sizing, backwater, excavation
};

DirectResult designDirectly(const std::filesystem::path &project);

// Every field of ManholeSewer, for tests that compare records field by field.
#define ZEV_TEST_INTEGER_FIELDS(X) X(id) X(shape) X(invertGiven)
// clang-format off
#define ZEV_TEST_REAL_FIELDS(X) \
    X(overlandCoeff) X(overlandLength) X(overlandSlope) X(channelLength) X(channelVelocity) \
    X(caFactor1) X(caFactor2) X(initialTime) X(travelTime) X(localTc) X(localIntensity) \
    X(designTc) X(designIntensity) X(groundElev) X(givenRise) X(givenSpan) X(length) X(slope) \
    X(upInvert) X(givenLocalFlow) X(givenDesignFlow) X(lossCoeff) X(junctionCoeff) X(manningN) \
    X(localFlow) X(designFlow) X(calcRise) X(calcSpan) X(rise) X(span) X(lossHead) \
    X(junctionHead) X(frictionLoss) X(transitionDistance) X(downHgl) X(downEgl) X(upHgl) \
    X(upEgl) X(downTopWidth) X(downTrenchDepth) X(downCover) X(upTopWidth) X(upTrenchDepth) \
    X(upCover) X(wallThickness) X(beddingDepth) X(trenchBottomWidth) X(excavationVolume)
// clang-format on
#define ZEV_TEST_STATE_FIELDS(X) X(capacityState) X(fullState) X(normalState) X(criticalState)
#define ZEV_TEST_FLOW_STATE_FIELDS(X) X(depth) X(velocity) X(area) X(wettedPerimeter) X(froude)

}  // namespace zev::test
