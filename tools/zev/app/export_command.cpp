#include "export_command.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "interchange/gis_layers.hpp"
#include "drawing/plan_layout.hpp"
#include "interchange/swmm_export.hpp"
#include "interchange/swmm_import.hpp"

namespace zev::cli {

void addExportOptions(CLI::App &command, ExportOutputs &out)
{
    command.add_option("--swmm", out.swmm, "Write an EPA SWMM 5.2 input file (.inp)");
    command.add_option("--gpkg", out.gpkg,
                       "Write manholes and sewers as GeoPackage layers (needs plan coordinates)");
    command.add_option("--geojson", out.geojson,
                       "Write manholes and sewers as GeoJSON in longitude and latitude (needs plan "
                       "coordinates and \"crs\")");
}

void checkExportOutputs(const ExportOutputs &out, const Project &project)
{
    if (out.swmm.empty() && out.gpkg.empty() && out.geojson.empty())
        throw InputError("export: give --swmm FILE.inp, --gpkg FILE, --geojson FILE or several");
    checkOutputsDistinct({{"--swmm", out.swmm}, {"--gpkg", out.gpkg}, {"--geojson", out.geojson}},
                         project.files);
    for (const auto &[option, name] : {std::pair{"--gpkg", &out.gpkg}, {"--geojson", &out.geojson}})
        if (*name == standardOutputName)
            throw InputError(
                fmt::format("{}: GIS layers go to a file, not to standard output", option));
}

void runExportCommand(const Project &project, const NetworkOrder &order, const DesignResult &result,
                      const ExportOutputs &out, const std::string &source)
{
    if (!out.gpkg.empty() || !out.geojson.empty()) {
        try {
            checkGisExportPossible(project, !out.geojson.empty());
        } catch (const InputError &e) {
            throw InputError(fmt::format("{}: {}", source, e.what()));
        }
    }
    if (!out.swmm.empty())
        swmm::writeSwmmInput(out.swmm, project, order, result, planLayout(project, order));
    if (!out.gpkg.empty())
        writeGisLayers(out.gpkg, GisFormat::geoPackage, project, order, result);
    if (!out.geojson.empty())
        writeGisLayers(out.geojson, GisFormat::geoJson, project, order, result);
}

void addImportOptions(CLI::App &command, ImportFiles &files)
{
    command.add_option("MODEL", files.model, "SWMM input file (.inp)")->required();
    command.add_option("-o,--output", files.project, "The zev project to write (JSON)")->required();
}

void runImportCommand(const ImportFiles &files)
{
    const swmm::ImportedProject imported = swmm::importModel(files.model);
    checkOutputsDistinct({{"-o", files.project}}, {imported.source});
    swmm::writeImportedProject(files.project, imported);
    // The summary beside the project, on standard error when the project takes standard output.
    std::fprintf(
        files.project == standardOutputName ? stderr : stdout, "%s",
        swmm::importSummary(printable(files.model), printable(files.project), imported).c_str());
}

}  // namespace zev::cli
