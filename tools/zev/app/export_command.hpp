// The export and import subcommands' options, and the sentence of an export asked for nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace zev::cli {

struct ExportOutputs {
    std::string swmm;     // .inp
    std::string gpkg;     // GeoPackage
    std::string geojson;  // RFC 7946 GeoJSON
    std::string dxf;      // CAD drawing
    std::string landxml;  // LandXML 1.2 pipe network
};

void addExportOptions(CLI::App &command, ExportOutputs &out);

// The message of an export given none of its outputs; none when one is given.
std::optional<std::string> missingExportOutputs(const ExportOutputs &out);

struct ImportFiles {
    std::string model;    // .inp, LandXML .xml, or a GIS dataset with --manholes and --sewers
    std::string project;  // the zev project written
    // GIS layers: the manholes' and the sewers' layer, "FIELD=zevField" maps, the snap tolerance.
    std::optional<std::string> manholes;
    std::optional<std::string> sewers;
    std::vector<std::string> fieldMap;
    double snapFt = 1.0;  // ft
    bool quiet = false;   // no summary
};

void addImportOptions(CLI::App &command, ImportFiles &files);

}  // namespace zev::cli
