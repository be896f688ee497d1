// Storms whose intensities come from a NOAA Atlas 14 point precipitation-frequency estimate kept
// beside the project:
//
//   { "name": "10-year", "returnPeriod": 10, "atlas14": "irving-tx-depth-pds.csv",
//     "relation": "table" }
//
// "table" gives the library's seven-point table, interpolated in log(duration) and log(intensity)
// between the durations Atlas 14 lists; "formula" the formula i = C / (t + b)^n fitted to the
// same curve from 5 to 120 min. Either way the storm keeps where its figures came from and how
// far the formula strays from the file, for the report.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/errors.hpp"
#include "project/project.hpp"

namespace zev::cli::storms {

// The intensity relation and the rainfall of `storm` (name and return period already read) from
// its object `value`: "atlas14" and "relation" both there, no intensity of its own beside them,
// the file opened with `open` (empty: the project has no folder to look in, and the storm is
// refused). `where` names the storm in messages. Throws InputError.
void atlas14Storm(Storm &storm, const nlohmann::json &value, const std::string &where,
                  const MessageParts &place, const RainfallOpener &open);

}  // namespace zev::cli::storms
