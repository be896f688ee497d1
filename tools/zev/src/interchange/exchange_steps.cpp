#include "interchange/exchange_steps.hpp"

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "drawing/plan_layout.hpp"
#include "base/progress.hpp"
#include "interchange/gis_import.hpp"
#include "interchange/gis_layers.hpp"
#include "interchange/swmm_export.hpp"
#include "interchange/swmm_import.hpp"

namespace zev::cli {

void checkGisTargets(const std::optional<std::string> &name, bool inMemory, const char *option)
{
    if (inMemory || (name && *name == standardOutputName))
        throw InputError(
            fmt::format("{}: GIS layers go to a file, not to standard output", option));
}

void writeExports(const ExportTargets &targets, const Project &project, const NetworkOrder &order,
                  const DesignResult &result, const std::string &source)
{
    if (targets.gpkg || targets.geojson) {
        try {
            checkGisExportPossible(project, targets.geojson.has_value());
        } catch (const InputError &e) {
            throw InputError(fmt::format("{}: {}", source, e.what()), e.parts());
        }
    }
    if (targets.swmm || targets.swmmMemory) {
        const std::string text =
            swmm::inpText(swmm::modelOfDesign(project, order, result, planLayout(project, order)));
        OutputFile out = targets.swmmMemory
                             ? OutputFile::memory(*targets.swmmMemory, targets.swmmOption)
                             : OutputFile::create(*targets.swmm, targets.swmmOption);
        out.write(text);
        out.commit();
    }
    if (targets.gpkg)
        writeGisLayers(*targets.gpkg, GisFormat::geoPackage, project, order, result);
    if (targets.geojson)
        writeGisLayers(*targets.geojson, GisFormat::geoJson, project, order, result);
}

std::string importSwmmModel(const std::filesystem::path &model, const std::string &projectFile)
{
    const swmm::ImportedProject imported = swmm::importModel(model);
    checkOutputsDistinct({{"-o", projectFile}}, {imported.source});
    swmm::writeImportedProject(projectFile, imported);
    return swmm::importSummary(printable(model.string()), printable(projectFile), imported);
}

std::string importGisLayers(const std::filesystem::path &dataset, const std::string &manholes,
                            const std::string &sewers, const std::vector<std::string> &fieldMap,
                            double snapFt, bool verbose, const std::string &projectFile)
{
    if (!(snapFt >= 0.0))
        throw InputError(
            fmt::format("--snap {}: the snap tolerance is a distance, ft, 0 or more", snapFt));
    if (projectFile == standardOutputName)
        throw InputError("-o: the imported project goes to a file, not to standard output");
    checkOutputsDistinct({{"-o", projectFile}}, {});
    if (std::filesystem::path(projectFile) == dataset)
        throw UsageError(fmt::format("-o {}: that is the dataset read", printable(projectFile)));
    gis::ImportRequest request;
    request.manholes = {dataset, manholes};
    request.sewers = {dataset, sewers};
    request.fieldMap = fieldMap;
    request.snapTolerance = snapFt;
    Progress progress(verbose);
    progress.stage("reading the GIS layers");
    const gis::ImportedNetwork network = gis::importGisNetwork(request);
    progress.stage("writing the project");
    gis::writeImportedNetwork(projectFile, gis::importedProject(network), network);
    progress.done();
    return gis::importSummary(printable(dataset.string()), network);
}

}  // namespace zev::cli
