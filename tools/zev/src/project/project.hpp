// A design project as the host holds it: the parameter block and the elements, each with the id
// of the element it drains to, in the order the project lists them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.hpp"
#include "base/input_file.hpp"
#include "rainfall/atlas14_file.hpp"
#include "rainfall/formula_fit.hpp"
#include "zev.h"

namespace zev::cli {

// A place in a text file: line and column from 1, the column in bytes; 0 when not known.
struct TextPosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

// "p.json:12:5", "e.csv:3" or "p.json", as far as the position is known: messages start with it.
std::string placeText(const std::string &file, TextPosition at);

// Where an element was read: its file (as shown in messages), the position where it starts and
// its entry in the "elements" array (from 1; 0 for a CSV row).
struct SourcePlace {
    std::shared_ptr<const std::string> file;
    TextPosition at;
    std::uint32_t entry = 0;
};

// A point of the plan, ft, in the project's coordinate system.
struct PlanPoint {
    double x, y;  // ft: easting, northing
};

// Where a storm's intensities were read from, when a NOAA Atlas 14 estimate gave them: the file
// and what it says about itself, and the intensity formula fitted to its curve (in either form,
// so that a report can say how far the formula strays from the file).
struct StormRainfall {
    rainfall::Atlas14Source source;
    rainfall::FormulaFit fit;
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
    double idfTable[7] = {};                // in/hr at 5, 10, 20, 30, 40, 60 and 120 min
    std::optional<double> tailwaterElev;    // ft
    std::optional<StormRainfall> rainfall;  // none: the intensities were given as figures
};

// The runoff of a local catchment given by its soil instead of caFactor1: the coefficient then
// follows each storm's return period.
struct SoilRunoff {
    std::string soilGroup;     // "A", "B", "C" or "D"
    double imperviousPercent;  // percent of the catchment
};

// A pipe material and its Manning's roughness, with where the value comes from.
struct Material {
    std::string name;  // as tables and the report show it, such as "RCP"
    double manningN;   // the design value
    std::string source;
};

struct ElementInput {
    ManholeSewer record;                 // inputs set, results zero
    std::optional<std::int32_t> parent;  // downstream element's id; none for the outfall
    SourcePlace place;
    std::string name;                // the engineer's label, such as "MH 1-6"; may be empty
    std::optional<PlanPoint> at;     // the manhole's place in plan; none without coordinates
    std::optional<SoilRunoff> soil;  // in place of caFactor1, with storms
    std::string material;            // a name of the project's materials; empty: none given
    TextPosition materialAt;         // where "material" was read
    bool manningNGiven = false;      // beside the material: the two must agree
    // An outfall's own receiving water, ft; none: the project's (or the storm's) tailwater.
    std::optional<double> tailwaterElev;

    // Names the element and where it was read, for messages: `p.json:12:5: element 2 (entry 2 of
    // "elements")`, `e.csv:3: element 2 "MH 1-6"`.
    std::string label() const;
    // `element 2 (entry 2 of "elements")`, `element 2 "MH 1-6"`: the element without its place.
    std::string named() const;
    // Where it was read, without the file: `entry 2 of "elements", line 12`, `line 3`.
    std::string where() const;
    // The parts of a message that names the element as label() does, about `field`.
    MessageParts parts(std::string_view field = {}) const;
};

// The receiving water at an outfall: its own tailwater, else `sharedFt` (the project's or the
// storm's), ft.
inline double outfallTailwater(const ElementInput &outfall, double sharedFt)
{
    return outfall.tailwaterElev.value_or(sharedFt);
}

// One issue of the drawings and report, as the cover's revision block lists it; text as written.
struct Revision {
    std::string number;  // "0", "A", "2"
    std::string date;
    std::string description;
};

// What a report's cover says about the project; the library never sees any of it.
struct ProjectInfo {
    std::string project;  // project name or number
    std::string engineer;
    std::string license;  // the engineer's license number and state: "PE 081234 NY"
    std::string firm;
    std::string date;                 // as written in the project file
    std::optional<std::int32_t> crs;  // EPSG code of the plan coordinates
    std::vector<Revision> revisions;  // in the order given, the first issue first
};

// Which grade line the freeboard against the rim is judged on; the other is shown beside it.
enum class FreeboardLine { hgl, egl };

// Limits the design is checked against (results/design_checks.hpp); each has a stated default.
struct CheckLimits {
    double minCover = 2.0;      // ft, ground above the outside top of the sewer
    double hglFreeboard = 1.0;  // ft, of the HGL below the rim of each manhole
    double eglFreeboard = 0.0;  // ft, of the EGL below the rim of each manhole
    FreeboardLine freeboardOn = FreeboardLine::hgl;  // the line whose freeboard governs
    double maxSurcharge = 0.0;      // ft, HGL allowed above the crown in the design storm
    double minVelocity = 2.0;       // ft/s, self-cleansing, of the design flow at normal depth
    double maxVelocity = 10.0;      // ft/s, of the design flow at normal depth
    double minFullVelocity = 2.0;   // ft/s, Manning velocity flowing full (capacity velocity)
    double maxFullVelocity = 10.0;  // ft/s, Manning velocity flowing full
    double minSlope = 0.0005;       // ft/ft
};

// The local unit prices of a cost estimate, in dollars; zev holds none of its own.
struct PipePrice {
    std::string material;  // a name of the project's materials; empty: a pipe of none
    std::string size;      // in, as the tables show it: "18", or "36x60" for a box
    double perFt;          // $ per ft of sewer
};
struct ManholePrice {
    std::optional<double> upToFt;  // deepest manhole of the band, ft; none: every depth beyond
    double each;                   // $ each
};
struct UnitPrices {
    std::vector<PipePrice> pipes;
    std::optional<double> excavationPerCuYd;  // $ per cu yd
    std::vector<ManholePrice> manholes;       // by depth, shallowest first
    double contingencyPercent = 0;            // percent of the subtotal
};

struct Project {
    std::string title;  // for table and plot headings; may be empty; shown escaped
    ProjectInfo info;
    CheckLimits checks;
    SystemParam system{};
    std::vector<ElementInput> elements;
    std::vector<FileId> files;  // every file the project was read from
    // The storms, the design storm first; empty: the one storm of the parameter block, as a
    // project without "storms" means.
    std::vector<Storm> storms;
    // The pipe materials the elements may name; empty: the table shipped with zev.
    std::vector<Material> materials;
    std::optional<UnitPrices> costs;  // none: the estimate gives quantities only
};

// Reads a project file. The elements come from its "elements" array or from the CSV file its
// "elementsCsv" names (relative to the project file, inside its folder), or from `elementsCsv`
// when that is given, in which case the project must not list elements of its own.
// Throws InputError.
Project loadProject(const std::filesystem::path &file,
                    const std::optional<std::filesystem::path> &elementsCsv = std::nullopt);

// Opens the CSV file a project names in "elementsCsv" (the name as the project gives it).
using CsvOpener = std::function<std::unique_ptr<ByteSource>(const std::string &name)>;
// Opens the NOAA Atlas 14 estimate a storm names in "atlas14" (the name as the project gives it),
// beside the project under the folder rule of "elementsCsv".
using RainfallOpener = std::function<std::unique_ptr<ByteSource>(const std::string &name)>;

// The project in `source`, with the elements from `elementsCsv` when that is given, else from the
// project's "elements" or from the file its "elementsCsv" names, opened with `openCsv`; the
// storms given by "atlas14" read from the files `openRainfall` opens (none: such a storm is
// refused, as a project with no folder to look in). Throws InputError.
Project parseProject(ByteSource &source, ByteSource *elementsCsv, const CsvOpener &openCsv,
                     const RainfallOpener &openRainfall = {});

// One element given as entry `entry` (from 1) of a project file's "elements": the JSON object in
// `source`, read and checked by the rules and with the messages of such an entry, its place that
// of the object in `source`. The rules of the elements taken together (ids, names, coordinates,
// the network) are not checked here. Throws InputError.
ElementInput readElementEntry(ByteSource &source, std::uint32_t entry);

// Changes `project` by a JSON object of its top-level keys in `source`: "title", "system" (a
// field given replaces that field alone), "storms" with "designStorm", "checks" (a limit given
// replaces that limit alone), "project", "engineer", "license", "firm", "date", "crs" and
// "revisions" (the list given replaces the list), each value by the rules
// and with the messages of a project file; "elements" and "elementsCsv" are refused. A refused
// change leaves the project as it was. Throws InputError.
void applyProjectKeys(Project &project, ByteSource &source);

}  // namespace zev::cli
