#include "export_command.hpp"

namespace zev::cli {

void addExportOptions(CLI::App &command, ExportOutputs &out)
{
    command.add_option("--swmm", out.swmm, "Write an EPA SWMM 5.2 input file (.inp)");
    command.add_option("--gpkg", out.gpkg,
                       "Write manholes and sewers as GeoPackage layers (needs plan coordinates)");
    command.add_option("--geojson", out.geojson,
                       "Write manholes and sewers as GeoJSON in longitude and latitude (needs plan "
                       "coordinates and \"crs\")");
    command.add_option("--dxf", out.dxf,
                       "Write the plan and a profile sheet per path as a DXF drawing (feet)");
    command.add_option("--landxml", out.landxml,
                       "Write the network as a LandXML 1.2 pipe network (needs plan coordinates)");
}

std::optional<std::string> missingExportOutputs(const ExportOutputs &out)
{
    if (out.swmm.empty() && out.gpkg.empty() && out.geojson.empty() && out.dxf.empty() &&
        out.landxml.empty())
        return "export: give --swmm FILE.inp, --gpkg FILE, --geojson FILE, --dxf FILE, "
               "--landxml FILE or several";
    return std::nullopt;
}

void addImportOptions(CLI::App &command, ImportFiles &files)
{
    command
        .add_option("MODEL", files.model, "SWMM input file (.inp) or LandXML pipe network (.xml)")
        ->required();
    command.add_option("-o,--output", files.project, "The zev project to write (JSON)")->required();
    command.add_flag("-q,--quiet", files.quiet,
                     "Print nothing but errors: no summary of what was made");
}

}  // namespace zev::cli
