// A design project as the host holds it: the parameter block and the elements, each with the id
// of the element it drains to, in the order the project lists them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zev.h"

namespace zev::cli {

// A point of the plan, ft, in the project's coordinate system.
struct PlanPoint {
    double x, y;  // ft: easting, northing
};

struct ElementInput {
    ManholeSewer record;                 // inputs set, results zero
    std::optional<std::int32_t> parent;  // downstream element's id; none for the outfall
    std::string label;                   // names the element and where it was read, for messages
    std::string where;                   // where it was read in its file: "line 5"
    std::string name;                    // the engineer's label, such as "MH 1-6"; may be empty
    std::optional<PlanPoint> at;         // the manhole's place in plan; none without coordinates
};

// What a report's cover says about the project; the library never sees any of it.
struct ProjectInfo {
    std::string project;  // project name or number
    std::string engineer;
    std::string date;                 // as written in the project file
    std::optional<std::int32_t> crs;  // EPSG code of the plan coordinates
};

// Limits the report checks the design against; each has a stated default.
struct CheckLimits {
    double minCover = 2.0;      // ft, ground above the outside top of the sewer
    double hglFreeboard = 1.0;  // ft, of the HGL below the rim of each manhole
    double minVelocity = 2.0;   // ft/s, self-cleansing, of the design flow
    double maxVelocity = 10.0;  // ft/s, of the design flow
};

struct Project {
    std::string title;  // for table and plot headings; may be empty
    ProjectInfo info;
    CheckLimits checks;
    SystemParam system;
    std::vector<ElementInput> elements;
};

// Reads a project file. The elements come from its "elements" array or from the CSV file its
// "elementsCsv" names (relative to the project file, inside its folder), or from `elementsCsv`
// when that is given, in which case the project must not list elements of its own.
// Throws InputError.
Project loadProject(const std::filesystem::path &file,
                    const std::optional<std::filesystem::path> &elementsCsv = std::nullopt);

}  // namespace zev::cli
