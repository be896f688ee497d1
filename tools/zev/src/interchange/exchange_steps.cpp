#include "interchange/exchange_steps.hpp"

#include <ctime>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "drawing/plan_layout.hpp"
#include "interchange/dxf_export.hpp"
#include "interchange/gis_layers.hpp"
#include "interchange/landxml_export.hpp"
#include "interchange/swmm_export.hpp"
#include "interchange/swmm_import.hpp"

namespace zev::cli {

void checkGisTargets(const std::optional<std::string> &name, bool inMemory, const char *option)
{
    if (inMemory || (name && *name == standardOutputName))
        throw InputError(fmt::format("{}: GIS layers go to a file, not to standard output", option));
}

void writeExports(const ExportTargets &targets, const Project &project, const NetworkOrder &order,
                  const DesignResult &result, const std::string &source)
{
    try {
        if (targets.gpkg || targets.geojson)
            checkGisExportPossible(project, targets.geojson.has_value());
        if (targets.landxml)
            landxml::checkLandXmlExportPossible(project);
    } catch (const InputError &e) {
        throw InputError(fmt::format("{}: {}", source, e.what()), e.parts());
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
    static const std::vector<storms::StormRun> noChecks;
    const std::vector<storms::StormRun> &checks = targets.checks ? *targets.checks : noChecks;
    if (targets.dxf) {
        targets.dxf->write(
            dxf::drawingText(project, order, result, planLayout(project, order), checks));
        targets.dxf->commit();
    }
    if (targets.landxml) {
        targets.landxml->write(
            landxml::landXmlText(project, order, result, checks, std::time(nullptr)));
        targets.landxml->commit();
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

}  // namespace zev::cli
