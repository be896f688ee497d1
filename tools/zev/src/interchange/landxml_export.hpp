// The designed network as a LandXML 1.2 pipe network, the form in which civil design programs
// exchange sewers: one PipeNetwork of type "storm", its Structs the manholes and the outfall, its
// Pipes the sewers, in US customary units stated in full (the schema's defaults are metric).
//
//   element's manhole     -> Struct named by the element (its name, else its id): elevRim the
//                            ground (ft), elevSump the lowest invert there (ft), Center
//                            "northing easting" (the plan's y and x, ft), CircStruct (a manhole
//                            of manholeDiameterIn, which the records do not hold) or, for the
//                            outfall, OutletStruct; one Invert per sewer meeting there, "out"
//                            for the one leaving, "in" for those entering
//   element's sewer       -> Pipe "Pipe <element>" from its manhole (refStart) to its parent's
//                            (refEnd): length (ft), slope (ft/ft, positive falling towards
//                            refEnd), CircPipe diameter or RectPipe height and width (in), with
//                            Manning's n; PipeFlow the design flow (cfs) and HGL at both ends (ft)
//   manhole losses        -> StructFlow: lossIn the largest head lost by a sewer entering
//                            (lossHead + junctionHead, ft), lossOut 0 (the method charges the
//                            manhole's losses to the sewers entering it), hglIn the highest HGL
//                            arriving, hglOut the water level in the manhole (ft)
//   what LandXML lacks    -> Feature "zev" on each Struct (the element id) and Pipe (lossCoeff,
//                            junctionCoeff); Feature "zev-storm" per check storm on each Struct
//                            (hglOut) and Pipe (flowIn, hglUp, hglDown)
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::landxml {

// The inside diameter given to every manhole's CircStruct, in: the common precast manhole.
inline constexpr double manholeDiameterIn = 48.0;

// Throws InputError when the network cannot be written: no plan coordinates, a network of the
// outfall alone, or two structures that would take one name.
void checkLandXmlExportPossible(const Project &project);

// The document, stamped with `written` (the file's date and time, UTC). `project` is the project
// as given, with its storms; `result` is the design storm's, `checks` the check storms' runs.
std::string landXmlText(const Project &project, const NetworkOrder &order,
                        const DesignResult &result, const std::vector<storms::StormRun> &checks,
                        std::time_t written);

// Throws InputError as checkLandXmlExportPossible, OutputError when the file cannot be written.
void writeLandXml(const std::filesystem::path &file, const Project &project,
                  const NetworkOrder &order, const DesignResult &result,
                  const std::vector<storms::StormRun> &checks);

}  // namespace zev::cli::landxml
