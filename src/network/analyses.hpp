// The four network analyses, in the order a host runs them. Each returns 1 on an empty network,
// otherwise the code of its walk: 0, or the banded code of the first element that failed.
#pragma once

#include <cstdint>

#include "core/state.hpp"
#include "network/result_codes.hpp"

namespace zev::network {


// Local peak flows (walk codes 1000 + k).
std::int32_t calcLocalContributions(core::CalculationState &state) noexcept;
// Routing and sizing of every sewer (2000 + k).
std::int32_t sizeSewers(core::CalculationState &state) noexcept;
// Hydraulic and energy grade lines from the outfall upstream (3000 + k, and 3005).
std::int32_t calcBackwater(core::CalculationState &state) noexcept;
// Trenches and excavation volumes; never fails.
std::int32_t calcExcavation(core::CalculationState &state) noexcept;

}  // namespace zev::network
