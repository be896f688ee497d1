// Runoff coefficient by hydrologic soil group (A, B, C, D), return period (years) and
// imperviousness (percent).
#pragma once

#include <cstdint>

namespace zev::hydrology {

// The soil group is the first character of the text, case-sensitive; any other character, the
// empty text and a null pointer give 0. Return periods other than 5, 10, 25, 50 and 100 years
// have no correction.
double runoffCoeff(const char *soilGroup, std::int32_t returnPeriod,
                   double imperviousPercent) noexcept;
// The return-period correction alone; 0 for group B, which has no row of its own.
double runoffCoeffCorrection(const char *soilGroup, std::int32_t returnPeriod,
                             double imperviousPercent) noexcept;

}  // namespace zev::hydrology
