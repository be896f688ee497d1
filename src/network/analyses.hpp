// The four network analyses, in the order a host runs them. Each returns 1 on an empty network,
// otherwise the code of its walk: 0, or the banded code of the first element that failed.
#pragma once

#include <cstdint>

#include "core/state.hpp"

namespace zev::network {

// Result of every analysis on an empty network.
inline constexpr std::int32_t emptyNetwork = 1;

std::int32_t calcExcavation(core::CalculationState &state) noexcept;

}  // namespace zev::network
