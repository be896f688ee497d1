#include "interchange/exchange_steps.hpp"

#include <cctype>
#include <ctime>
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "drawing/plan_layout.hpp"
#include "base/progress.hpp"
#include "interchange/gis_import.hpp"
#include "interchange/dxf_export.hpp"
#include "interchange/gis_layers.hpp"
#include "interchange/landxml_export.hpp"
#include "interchange/swmm_export.hpp"
#include "interchange/landxml_import.hpp"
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

namespace {

// A LandXML file by its name (.xml, .landxml) or, under another name, by its first characters:
// an XML declaration or element. Anything else is read as a SWMM model.
bool isLandXml(const std::filesystem::path &model)
{
    std::string extension = model.extension().string();
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".inp")
        return false;
    if (extension == ".xml" || extension == ".landxml")
        return true;
    std::ifstream in(model, std::ios::binary);
    char start[64] = {};
    in.read(start, sizeof start);
    std::string_view head(start, static_cast<std::size_t>(in.gcount()));
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    const auto first = head.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && head[first] == '<';
}

// The project an import made, read back by the project reader and checked as `zev check` checks
// it: an import never writes a project that zev then refuses.
void checkAsZevReadsIt(const std::string &text, const std::string &model,
                       const std::string &projectFile)
{
    try {
        TextSource source(text, printable(projectFile));
        const Project back = parseProject(source, nullptr, [](const std::string &name) {
            throw InputError(fmt::format("names an elements file, {}", printable(name)));
            return std::unique_ptr<ByteSource>();
        });
        checkNetwork(back.elements, printable(projectFile));
    } catch (const InputError &e) {
        throw InputError(fmt::format("{}: not imported, since zev would refuse the project made "
                                     "of it ({} is not written): {}",
                                     printable(model), printable(projectFile), e.what()),
                         e.parts());
    }
}

}  // namespace

std::string importModel(const std::filesystem::path &model, const std::string &projectFile)
{
    const swmm::ImportedProject imported =
        isLandXml(model) ? landxml::importLandXml(model) : swmm::importModel(model);
    checkOutputsDistinct({{"-o", projectFile}}, {imported.source});
    const std::string text = swmm::importedProjectText(imported);
    checkAsZevReadsIt(text, model.string(), projectFile);
    OutputFile out = OutputFile::create(projectFile, "-o");
    out.write(text);
    out.commit();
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
