// Temporary: weak stand-ins for the analyses not yet on main, so the benchmark links meanwhile.
#include "core/state.hpp"
#include "zev.h"

extern "C" {
__attribute__((weak)) int32_t zev_calcLocalContrib(void) noexcept { return 0; }
__attribute__((weak)) int32_t zev_sizeSewers(void) noexcept { return 0; }
__attribute__((weak)) int32_t zev_calcBackwater(void) noexcept { return 0; }
}

namespace zev::network {
__attribute__((weak)) std::int32_t calcLocalContributions(core::CalculationState &) noexcept { return 0; }
__attribute__((weak)) std::int32_t sizeSewers(core::CalculationState &) noexcept { return 0; }
__attribute__((weak)) std::int32_t calcBackwater(core::CalculationState &) noexcept { return 0; }
}

extern "C" __attribute__((weak)) double zev_flowArea(int32_t, double, double, double) noexcept { return 0; }
namespace zev::hydraulics {
__attribute__((weak)) double flowArea(std::int32_t, double, double, double) noexcept { return 0; }
}
