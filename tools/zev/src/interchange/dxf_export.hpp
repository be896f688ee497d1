// The designed network as a CAD drawing (DXF, AutoCAD 2000 format, in feet): the plan and one
// profile sheet for each path of the covering (the trunk, then each branch), all in model space,
// the sheets below the plan, on layers by what they show.
//
//   plan:     each manhole a circle at its place (the project's coordinates, else the schematic
//             layout, said to be schematic), each sewer a line to the manhole it drains to, the
//             manholes' names and the sewers' size, length, slope and design flow as texts, a
//             north arrow
//   profiles: ground, invert and crown of each sewer, the HGL of the design storm and of each
//             check storm, the EGL, the manholes from their lowest invert to the rim, labels; the
//             stations (ft from the outfall) drawn at full scale, the elevations (ft) exaggerated
//             verticalExaggeration times above a datum, as a text on each sheet says
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "drawing/plan_layout.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::dxf {

inline constexpr std::string_view manholeLayer = "ZEV-MANHOLE";
inline constexpr std::string_view sewerLayer = "ZEV-SEWER";
inline constexpr std::string_view labelLayer = "ZEV-LABEL";
inline constexpr std::string_view northArrowLayer = "ZEV-NORTH-ARROW";
inline constexpr std::string_view groundLayer = "ZEV-PROFILE-GROUND";
inline constexpr std::string_view invertLayer = "ZEV-PROFILE-INVERT";
inline constexpr std::string_view crownLayer = "ZEV-PROFILE-CROWN";
// The design storm's; a check storm's is "ZEV-PROFILE-HGL-<n>", n its place in the project's
// storms (the design storm being 1).
inline constexpr std::string_view hglLayer = "ZEV-PROFILE-HGL";
inline constexpr std::string_view eglLayer = "ZEV-PROFILE-EGL";
inline constexpr std::string_view profileManholeLayer = "ZEV-PROFILE-MANHOLE";
inline constexpr std::string_view profileLabelLayer = "ZEV-PROFILE-LABEL";
inline constexpr std::string_view profileGridLayer = "ZEV-PROFILE-GRID";

// Elevations on the profile sheets are drawn this many times their scale.
inline constexpr double verticalExaggeration = 10.0;

// `project` is the project as given, with its storms; `result` is the design storm's, `checks`
// the check storms' runs (a refused one is left out).
std::string drawingText(const Project &project, const NetworkOrder &order,
                        const DesignResult &result, const PlanLayout &plan,
                        const std::vector<storms::StormRun> &checks);

// Throws OutputError when the file cannot be written.
void writeDxf(const std::filesystem::path &file, const Project &project, const NetworkOrder &order,
              const DesignResult &result, const PlanLayout &plan,
              const std::vector<storms::StormRun> &checks);

}  // namespace zev::cli::dxf
