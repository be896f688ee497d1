// The part of an EPA SWMM 5 model that a gravity sewer tree needs, as zev writes it and reads it:
// junctions, outfalls, conduits with their sections and losses, constant inflows and map
// coordinates. All lengths, elevations and section dimensions are in ft (SWMM's US units), flows
// in cfs; x and y in the map's units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev::cli::swmm {

// A node as SWMM's interface writes a description: a comment line of one ';' just above it.
struct Junction {
    std::string name;
    double invert;    // ft
    double maxDepth;  // ft, from the invert up to the rim; 0 in SWMM: up to the highest crown
    std::string description;
    std::size_t line = 0;  // where it was read, for messages; 0 when written
};

struct Outfall {
    std::string name;
    double invert;                    // ft
    std::string type;                 // FREE, NORMAL, FIXED, TIDAL or TIMESERIES
    std::optional<double> fixedStage; // ft, for FIXED
    std::string description;
    std::size_t line = 0;
};

enum class Shape { circular, rectClosed, other };

struct Conduit {
    std::string name;
    std::string from, to;  // node names: the flow runs from `from` to `to`
    double length = 0.0;    // ft
    double roughness = 0.0;  // Manning n
    double inOffset = 0.0, outOffset = 0.0;  // ft: elevations or depths above the node invert, as
                                             // the model's LINK_OFFSETS says
    double initFlow = 0.0;  // cfs
    std::string description;
    std::size_t line = 0;
};

struct CrossSection {
    std::string link;
    std::string shapeName;  // as written, such as CIRCULAR or EGG
    Shape shape = Shape::other;
    double geom1 = 0.0, geom2 = 0.0;  // ft: the diameter, or rise and span
    int barrels = 1;
    std::size_t line = 0;
};

struct Losses {
    std::string link;
    double entry = 0.0, exit = 0.0, average = 0.0;  // multipliers of the velocity head
    std::size_t line = 0;
};

struct Inflow {
    std::string node;
    double baseline;  // cfs, constant
};

struct Coordinate {
    std::string node;
    double x, y;  // map units
};

// A link or node that a gravity tree of conduits cannot hold: a pump, orifice, weir, outlet,
// storage unit or flow divider.
struct Unrepresentable {
    std::string kind;  // "pump", "storage unit", ...
    std::string name;
    std::size_t line;
};

// The simulated period: a spin-up from dry pipes, then the reported period.
struct RunLength {
    int spinUpHours = 1;
    int reportedHours = 1;
};

struct Model {
    std::vector<std::string> title;
    RunLength run;
    std::string flowUnits = "CFS";
    std::string linkOffsets = "DEPTH";  // SWMM's default when [OPTIONS] does not say
    std::string mapUnits;               // [MAP] UNITS (FEET, METERS, DEGREES, NONE); empty when not given
    std::vector<Junction> junctions;
    std::vector<Outfall> outfalls;
    std::vector<Conduit> conduits;
    std::vector<CrossSection> sections;
    std::vector<Losses> losses;
    std::vector<Inflow> inflows;
    std::vector<Coordinate> coordinates;
    std::vector<Coordinate> vertices;  // bends of the links, by link name
    std::vector<Unrepresentable> unrepresentable;
};

// SWMM's keyword for a section zev represents.
inline constexpr std::string_view circularName = "CIRCULAR";
inline constexpr std::string_view rectClosedName = "RECT_CLOSED";

// The sections zev writes, in the order SWMM's own interface writes them, each with the column
// headings the interface puts under it and the rule below them (empty: none).
struct SectionLayout {
    std::string_view name;
    std::string_view columns;
    std::string_view rule;
};
inline constexpr std::array<SectionLayout, 13> writtenSections{{
    {"TITLE", ";;Project Title/Notes", ""},
    {"OPTIONS", ";;Option             Value", ""},
    {"EVAPORATION", ";;Data Source    Parameters", ";;-------------- ----------------"},
    {"JUNCTIONS", ";;Name           Elevation  MaxDepth   InitDepth  SurDepth   Aponded",
     ";;-------------- ---------- ---------- ---------- ---------- ----------"},
    {"OUTFALLS", ";;Name           Elevation  Type       Stage Data       Gated    Route To",
     ";;-------------- ---------- ---------- ---------------- -------- ----------------"},
    {"CONDUITS",
     ";;Name           From Node        To Node          Length     Roughness  InOffset   "
     "OutOffset  InitFlow   MaxFlow",
     ";;-------------- ---------------- ---------------- ---------- ---------- ---------- "
     "---------- ---------- ----------"},
    {"XSECTIONS",
     ";;Link           Shape        Geom1            Geom2      Geom3      Geom4      Barrels    "
     "Culvert",
     ";;-------------- ------------ ---------------- ---------- ---------- ---------- "
     "---------- ----------"},
    {"LOSSES", ";;Link           Kentry     Kexit      Kavg       Flap Gate  Seepage",
     ";;-------------- ---------- ---------- ---------- ---------- ----------"},
    {"INFLOWS",
     ";;Node           Constituent      Time Series      Type     Mfactor  Sfactor  Baseline "
     "Pattern",
     ";;-------------- ---------------- ---------------- -------- -------- -------- -------- "
     "--------"},
    {"REPORT", ";;Reporting Options", ""},
    {"MAP", "", ""},
    {"COORDINATES", ";;Node           X-Coord            Y-Coord",
     ";;-------------- ------------------ ------------------"},
    {"VERTICES", ";;Link           X-Coord            Y-Coord",
     ";;-------------- ------------------ ------------------"},
}};

// SWMM 5.2 reads a name up to the first space or tab, quotes or not: an element's name becomes a
// node name with each of them replaced by '_'.
std::string swmmName(std::string_view name);

// What zev writes as the description of a node, so that reading the model back gives the element
// its id, its name as the engineer wrote it, and the outfall its ground, for which SWMM has no
// field: "zev element 4", "zev element 4 \"MH 4\"", "zev element 1, ground 92.0000 ft".
std::string nodeDescription(std::int32_t id, std::string_view name,
                            std::optional<double> groundElev);
struct DescribedElement {
    std::optional<std::int32_t> id;
    std::string name;                  // empty when the description gives none
    std::optional<double> groundElev;  // ft
};
DescribedElement describedElement(std::string_view description);

}  // namespace zev::cli::swmm
