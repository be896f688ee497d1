// The export and import subcommands: their options, and the steps they run.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

struct ExportOutputs {
    std::string swmm;     // .inp
    std::string gpkg;     // GeoPackage
    std::string geojson;  // RFC 7946 GeoJSON
};

void addExportOptions(CLI::App &command, ExportOutputs &out);

// Before the design: at least one output, none of them an input or named twice, GIS layers to
// files (GDAL writes them by name). Throws UsageError or InputError.
void checkExportOutputs(const ExportOutputs &out, const Project &project);

// Writes every output asked for. Throws InputError when none is asked for or the project cannot
// be written in a format (no plan data for GIS layers, names SWMM cannot take); `source` names the
// project in messages.
void runExportCommand(const Project &project, const NetworkOrder &order, const DesignResult &result,
                      const ExportOutputs &out, const std::string &source);

struct ImportFiles {
    std::string model;    // .inp
    std::string project;  // the zev project written
};

void addImportOptions(CLI::App &command, ImportFiles &files);

// Writes the project and prints what it holds and which of its values are placeholders.
void runImportCommand(const ImportFiles &files);

}  // namespace zev::cli
