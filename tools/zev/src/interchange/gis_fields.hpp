// The two layers of a network in a GIS, and which of them a record field belongs to: a manhole
// carries its ground and its local catchment, a sewer everything else of the element whose
// manhole it leaves.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "project/field_tables.hpp"

namespace zev::cli {

inline constexpr const char *manholesLayerName = "manholes";
inline constexpr const char *sewersLayerName = "sewers";

inline constexpr std::array<std::string_view, 14> manholeFieldNames{
    "groundElev",      "overlandCoeff",  "overlandLength", "overlandSlope", "channelLength",
    "channelVelocity", "caFactor1",      "caFactor2",      "initialTime",   "travelTime",
    "localTc",         "localIntensity", "givenLocalFlow", "localFlow"};

// Levels of a sewer's ends the records do not hold as fields, on the sewers layer after the
// record's own (upInvert, upHgl, downHgl, upEgl, downEgl), ft: the lower-end invert and both
// crowns (invert + rise).
inline constexpr std::array<std::string_view, 3> sewerEndFieldNames{"downInvert", "upCrown",
                                                                    "downCrown"};

// The pipe material of a sewer, on the sewers layer where any element names one.
inline constexpr const char *materialAttributeName = "material";

inline bool isManholeField(const FieldInfo &f)
{
    return std::find(manholeFieldNames.begin(), manholeFieldNames.end(), f.name) !=
           manholeFieldNames.end();
}

}  // namespace zev::cli
