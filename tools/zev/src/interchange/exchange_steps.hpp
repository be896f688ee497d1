// The export and import steps of a run: the designed network as a SWMM model, as GIS layers and
// as CAD drawings (DXF, LandXML), and a SWMM model or a LandXML pipe network read into a project
// file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/output_file.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The exports of one run: the SWMM model to `swmm` (made here, once its text is known: a path,
// "-", or none) or to `swmmMemory` when that is given; GIS layers to files by name (GDAL writes
// them) or none; the CAD drawings to outputs made before the design (a file, standard output or
// memory), with the check storms' runs they draw.
struct ExportTargets {
    std::optional<std::string> swmm;
    std::string *swmmMemory = nullptr;
    std::string swmmOption = "--swmm";
    std::optional<std::string> gpkg;
    std::optional<std::string> geojson;
    OutputFile *dxf = nullptr;
    OutputFile *landxml = nullptr;
    const std::vector<storms::StormRun> *checks = nullptr;  // needed with dxf or landxml
};

// Throws InputError for a GIS layer asked of standard output or of memory: GDAL writes a file.
void checkGisTargets(const std::optional<std::string> &name, bool inMemory, const char *option);

// Writes every export asked for. Throws InputError when the project cannot be written in a format
// (no plan data for GIS layers or LandXML, names SWMM cannot take), `source` naming the project,
// and OutputError when a file cannot be written.
void writeExports(const ExportTargets &targets, const Project &project, const NetworkOrder &order,
                  const DesignResult &result, const std::string &source);

// Reads `model`, a SWMM input file or a LandXML pipe network (by its name, .inp or .xml, else by
// its first characters), and writes the project it makes to `projectFile` ("-": standard output),
// whole or nothing, once the project reader and the network check take it; returns what the
// import made, in words. Throws InputError, UsageError (the project naming the model),
// OutputError.
std::string importModel(const std::filesystem::path &model, const std::string &projectFile);

// Reads the manholes' and the sewers' layers of `dataset` (fieldMap: "FIELD=zevField" each; snap
// tolerance in ft) and writes every tree they hold as one project of several outfalls to
// `projectFile`, with word of its long stages when `verbose`; returns what the import made, in
// words. Throws InputError, OutputError, UsageError.
std::string importGisLayers(const std::filesystem::path &dataset, const std::string &manholes,
                            const std::string &sewers, const std::vector<std::string> &fieldMap,
                            double snapFt, bool verbose, const std::string &projectFile);

}  // namespace zev::cli
