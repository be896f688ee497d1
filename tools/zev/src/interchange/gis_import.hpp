// A city's storm sewers from GIS layers into a zev network: manholes from a point layer, sewers
// from a line layer, read through GDAL/OGR (GeoPackage, Shapefile, GeoJSON, anything OGR reads).
//
// An element of zev is a manhole with the sewer that leaves it: a sewer feature's attributes go to
// the element of its upstream manhole, and a manhole no sewer leaves is an outfall. The tree comes
// from the sewers' "from" and "to" fields when they are mapped, else from the ends of each line,
// snapped to the nearest manhole within the tolerance. Built only where GDAL is; elsewhere the
// import is refused with a message.
//
// Units: elevations and lengths in ft, conduit sizes in inches, as zev's records hold them; a
// field a GIS keeps in metres or millimetres is taken as it stands, so convert it first. Plan
// coordinates are converted to ft from a coordinate system measured in metres.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.hpp"

namespace zev::cli::gis {

// One layer of a dataset; an empty layer name takes the dataset's only layer (a GeoJSON file, a
// Shapefile).
struct LayerSource {
    std::filesystem::path dataset;
    std::string layer;
};

struct ImportRequest {
    LayerSource manholes;  // points
    LayerSource sewers;    // lines
    // "FIELD=zevField" as the engineer writes it: the GIS attribute FIELD holds the input zevField
    // of include/zev.h (groundElev, upInvert, givenRise, manningN, caFactor1, ...), or "id" or
    // "name" of a manhole, or "from" and "to" ("parent" is the same as "to") of a sewer, the ids
    // of the manholes at its upstream and downstream ends. An attribute named exactly as an input
    // of the record, "id" or "name" is taken without being mapped.
    std::vector<std::string> fieldMap;
    double snapTolerance = 1.0;  // ft, from a line's end to the manhole it meets
};

// How the downstream end of a sewer was decided.
enum class DownstreamRule {
    fromToFields,   // the sewer's mapped "from" and "to" fields
    lowerInvert,    // snapped: the end whose manhole has the lower invert (upInvert)
    lineDirection,  // snapped, no inverts to tell: the line runs from upstream to downstream
};

std::string_view ruleName(DownstreamRule rule);

struct ImportedNetwork {
    // Every tree found: each outfall, then the manholes that drain to it, each after the one it
    // drains to. Tree k is elements [outfalls[k], outfalls[k + 1]), the last one to the end.
    Project project;
    std::vector<std::size_t> outfalls;  // index of each tree's outfall, in the manholes' order
    // Per element, how its sewer's downstream end was decided; none for an outfall.
    std::vector<std::optional<DownstreamRule>> downstreamRule;
    // The record fields the layers gave, by name: what a project file of the import writes.
    std::vector<std::string_view> fieldsGiven;
    std::vector<std::string> notes;  // what was read in a way worth saying, one line each
};

// Whether this build reads GIS layers.
bool gisImportBuilt();

// Throws InputError naming the layer, the feature and the reason for a network zev cannot take:
// a sewer whose ends meet no manhole, two sewers leaving one manhole, a loop, a geometry that is
// not a point or a line, a mapped field that is not an input, a value that is not a number.
ImportedNetwork importGisNetwork(const ImportRequest &request);

// Tree `tree` of the import as a project of its own, its outfall first.
Project outfallProject(const ImportedNetwork &network, std::size_t tree);

// Every tree of the import as one project of several outfalls, elements tree after tree: with
// one tree, outfallProject's; with several, each outfall with its own free-outfall tailwater
// (and the first of them as the project's).
Project importedProject(const ImportedNetwork &network);

// The project as a project file: the plan data, the placeholder parameter block and the fields
// the layers gave. Throws OutputError.
void writeImportedNetwork(const std::filesystem::path &file, const Project &project,
                          const ImportedNetwork &network);

// What the import made and how, for the engineer.
std::string importSummary(const std::string &dataset, const ImportedNetwork &network);

}  // namespace zev::cli::gis
