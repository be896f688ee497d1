// Result codes of the network analyses, in one table.
//
// An analysis stops at the first element that fails and returns its band plus that element's
// code; 0 when every element succeeded, 1 when the network is empty.
#pragma once

#include <cstdint>

namespace zev::network {

// Every analysis on an empty network.
inline constexpr std::int32_t emptyNetwork = 1;

inline constexpr std::int32_t localContributionBand = 1000;
inline constexpr std::int32_t sizingBand = 2000;
inline constexpr std::int32_t backwaterBand = 3000;

// Element codes, with the walk result they give.
// 1105: a given local flow so small against its runoff area that the intensity it implies is
// absent.
inline constexpr std::int32_t givenLocalFlowWithoutIntensity = 105;
// 2205: the same for a given design flow against the runoff areas behind it.
inline constexpr std::int32_t givenDesignFlowWithoutIntensity = 205;
// 2255: no size could be chosen (the size relation refused its input, e.g. no design flow).
inline constexpr std::int32_t sizeAbsent = 255;
// 2305: the critical or normal depth of the design flow could not be found.
inline constexpr std::int32_t openChannelDepthAbsent = 305;
// 3005: an open-channel part remains but the normal-depth Froude number is not positive.
inline constexpr std::int32_t openChannelWithoutFroude = 5;
// 3355: the grades at a sewer's outlet lose energy or put the HGL above the EGL.
inline constexpr std::int32_t inconsistentOutletGrades = 355;
// 3455: the subcritical profile found no upstream depth.
inline constexpr std::int32_t subcriticalProfileFailed = 455;
// 3505: a step of the supercritical profile found no depth.
inline constexpr std::int32_t supercriticalStepFailed = 505;

// The walk result of an element code.
inline constexpr std::int32_t banded(std::int32_t band, std::int32_t elementCode)
{
    return elementCode == 0 ? 0 : band + elementCode;
}

}  // namespace zev::network
