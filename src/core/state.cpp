#include "core/state.hpp"

#include <cstring>

namespace zev::core {

namespace {
// Zero-initialised before any code of the library runs, so no call can find it unset.
CalculationState calculationState{};
}  // namespace

CalculationState &state() noexcept { return calculationState; }

std::int32_t initialize() noexcept
{
    // A network still held is released, not just forgotten.
    calculationState.network.release();
    std::memset(&calculationState.param, 0, sizeof(SystemParam));
    return 0;
}

std::int32_t finalize() noexcept
{
    calculationState.network.release();
    std::memset(&calculationState.param, 0, sizeof(SystemParam));
    return 0;
}

std::int32_t setSystemParam(const SystemParam *param) noexcept
{
    std::memcpy(&calculationState.param, param, sizeof(SystemParam));
    return 0;
}

std::int32_t getSystemParam(SystemParam *param) noexcept
{
    std::memcpy(param, &calculationState.param, sizeof(SystemParam));
    return 0;
}

}  // namespace zev::core
