// The storms of a project file:
//
//   "storms": [ { "name": "10-year", "returnPeriod": 10, "useIdfTable": 0, "idfCoeff1": ...,
//                 "idfCoeff2": ..., "idfTimeOffset": min, "idfExponent": ...,  (the formula)
//                 "idfTable": [7 in/hr],                                       (or the table)
//                 "tailwaterElev": ft (optional) }, ... ],
//   or, in place of the intensities, "atlas14": "file.csv" and "relation": "table" | "formula"
//   (a NOAA Atlas 14 estimate beside the project: project/atlas14_storms.hpp),
//   "designStorm": "10-year"
//
// as "system" gives the intensity relation today. The storm named by "designStorm" sizes the
// network (it may be left out when there is one storm); the others check the design.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "project/project.hpp"

namespace zev::cli::storms {

// Deepest nesting a storms array holds: the array, a storm, its intensity table.
inline constexpr std::size_t stormsDepth = 3;

// The storms of `value`, the design storm first and the others in the order given. `where` places
// the array in messages, and `place` part by part (the key refused is set in them); the files of
// "atlas14" are opened with `openRainfall`. Throws InputError.
std::vector<Storm> stormsFromJson(const nlohmann::json &value,
                                  const std::optional<std::string> &designStorm,
                                  const std::string &where, const MessageParts &place = {},
                                  const RainfallOpener &openRainfall = {});

}  // namespace zev::cli::storms
