// Result codes of the network analyses: the bands and the element codes behind them.
//
// An analysis stops at the first element that fails and returns its band plus that element's
// code; 0 when every element succeeded, 1 when the network is empty. The walk results and their
// meanings are the header's ZevResultCode.
#pragma once

#include <cstdint>

#include "zev.h"

namespace zev::network {

// Every analysis on an empty network.
inline constexpr std::int32_t emptyNetwork = ZEV_EMPTY_NETWORK;

inline constexpr std::int32_t localContributionBand = 1000;
inline constexpr std::int32_t sizingBand = 2000;
inline constexpr std::int32_t backwaterBand = 3000;

// Element codes: the header's walk results less their band; the header says what each means.
inline constexpr std::int32_t givenLocalFlowWithoutIntensity =
    ZEV_LOCAL_FLOW_WITHOUT_INTENSITY - localContributionBand;
inline constexpr std::int32_t givenDesignFlowWithoutIntensity =
    ZEV_DESIGN_FLOW_WITHOUT_INTENSITY - sizingBand;
inline constexpr std::int32_t sizeAbsent = ZEV_SIZE_ABSENT - sizingBand;
inline constexpr std::int32_t openChannelDepthAbsent = ZEV_OPEN_CHANNEL_DEPTH_ABSENT - sizingBand;
inline constexpr std::int32_t openChannelWithoutFroude =
    ZEV_OPEN_CHANNEL_WITHOUT_FROUDE - backwaterBand;
inline constexpr std::int32_t inconsistentOutletGrades =
    ZEV_INCONSISTENT_OUTLET_GRADES - backwaterBand;
inline constexpr std::int32_t subcriticalProfileFailed =
    ZEV_SUBCRITICAL_PROFILE_FAILED - backwaterBand;
inline constexpr std::int32_t supercriticalStepFailed =
    ZEV_SUPERCRITICAL_STEP_FAILED - backwaterBand;

// The walk result of an element code.
inline constexpr std::int32_t banded(std::int32_t band, std::int32_t elementCode)
{
    return elementCode == 0 ? 0 : band + elementCode;
}

}  // namespace zev::network
