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

// A storm: its name, return period and intensity relation (the formula's coefficients or the
// seven-point table, as the parameter block holds them), and its own tailwater where it has one.
struct Storm {
    std::string name;
    std::int32_t returnPeriod = 0;  // years
    std::int32_t useIdfTable = 0;   // nonzero: intensities from idfTable
    double idfCoeff1 = 0;
    double idfCoeff2 = 0;
    double idfTimeOffset = 0;  // min
    double idfExponent = 0;
    double idfTable[7] = {};             // in/hr at 5, 10, 20, 30, 40, 60 and 120 min
    std::optional<double> tailwaterElev;  // ft
};

// The runoff of a local catchment given by its soil instead of caFactor1: the coefficient then
// follows each storm's return period.
struct SoilRunoff {
    std::string soilGroup;     // "A", "B", "C" or "D"
    double imperviousPercent;  // percent of the catchment
};

struct ElementInput {
    ManholeSewer record;                 // inputs set, results zero
    std::optional<std::int32_t> parent;  // downstream element's id; none for the outfall
    std::string label;                   // names the element and where it was read, for messages
    std::string where;                   // where it was read in its file: "line 5"
    std::string name;                    // the engineer's label, such as "MH 1-6"; may be empty
    std::optional<PlanPoint> at;         // the manhole's place in plan; none without coordinates
    std::optional<SoilRunoff> soil;      // in place of caFactor1, with storms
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
    // The storms, the design storm first; empty: the one storm of the parameter block, as a
    // project without "storms" means.
    std::vector<Storm> storms;
};

// Reads a project file. The elements come from its "elements" array or from the CSV file its
// "elementsCsv" names (relative to the project file, inside its folder), or from `elementsCsv`
// when that is given, in which case the project must not list elements of its own.
// Throws InputError.
Project loadProject(const std::filesystem::path &file,
                    const std::optional<std::filesystem::path> &elementsCsv = std::nullopt);

}  // namespace zev::cli
