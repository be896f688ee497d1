// The names the LandXML export writes and the import looks for, stated once for both.
#pragma once

#include <string_view>

namespace zev::cli::landxml {

inline constexpr std::string_view namespace12 = "http://www.landxml.org/schema/LandXML-1.2";
// Files of 1.0 and 1.1 use the same pipe network elements under namespaces of this stem.
inline constexpr std::string_view namespaceStem = "http://www.landxml.org/schema/LandXML-";

// A Pipe is named for the element whose sewer it is: "Pipe MH 1-2".
inline constexpr std::string_view pipeNamePrefix = "Pipe ";

// What LandXML has no attribute for, as Feature/Property: the element id of each Struct, the loss
// coefficients of each Pipe, and the grade lines of each check storm.
inline constexpr std::string_view zevFeature = "zev";
inline constexpr std::string_view stormFeature = "zev-storm";
inline constexpr std::string_view idProperty = "id";
inline constexpr std::string_view lossCoeffProperty = "lossCoeff";
inline constexpr std::string_view junctionCoeffProperty = "junctionCoeff";

}  // namespace zev::cli::landxml
