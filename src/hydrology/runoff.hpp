// Runoff coefficient by hydrologic soil group (A, B, C, D), return period (years) and
// imperviousness (percent).
#pragma once

#include <cstdint>

namespace zev::hydrology {

double runoffCoeff(const char *soilGroup, std::int32_t returnPeriod,
                   double imperviousPercent) noexcept;
double runoffCoeffCorrection(const char *soilGroup, std::int32_t returnPeriod,
                             double imperviousPercent) noexcept;

}  // namespace zev::hydrology
