// The calculation state of the loaded library: one parameter block and one network. It is zero
// and empty when the library is loaded, and has no lock: calls that use it must not overlap.
#pragma once

#include <cstdint>

#include "core/network.hpp"
#include "zev.h"

namespace zev::core {

struct CalculationState {
    SystemParam param;
    Network network;
};

CalculationState &state() noexcept;

std::int32_t initialize() noexcept;
std::int32_t finalize() noexcept;
std::int32_t setSystemParam(const SystemParam *param) noexcept;
std::int32_t getSystemParam(SystemParam *param) noexcept;

}  // namespace zev::core
