// The designed network as an EPA SWMM 5.2 model that runs as written: dynamic wave routing of
// constant inflows that carry every sewer's design flow once the flow is steady.
//
//   element's manhole          -> junction at the lowest invert there, maximum depth to the rim
//   the outfall element        -> one FIXED outfall node at the tailwater for each sewer that
//                                 discharges into it (SWMM's dynamic wave lets an outfall node
//                                 take one link only), all at the outfall's place
//   element's sewer            -> conduit with its length, Manning n and the designed inverts
//                                 as offsets (LINK_OFFSETS ELEVATION); CIRCULAR or RECT_CLOSED
//   manhole loss K at the      -> exit loss coefficient of the sewer entering it ([LOSSES])
//   receiving manhole
//   design flows               -> a constant inflow at each manhole: its sewer's design flow
//                                 less the design flows of the sewers entering it
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "design/design_run.hpp"
#include "interchange/swmm_model.hpp"
#include "project/network_check.hpp"
#include "drawing/plan_layout.hpp"
#include "project/project.hpp"

namespace zev::cli::swmm {

// The node and link name of each element: its name, else its id. Throws InputError when a name
// cannot be a SWMM name.
std::vector<std::string> elementNodeNames(const Project &project);

// The map is the plan: the project's coordinates, else its schematic layout.
Model modelOfDesign(const Project &project, const NetworkOrder &order, const DesignResult &result,
                    const PlanLayout &plan);

// The model as the text of an .inp file, sections in the order SWMM's interface writes them.
std::string inpText(const Model &model);

// Throws InputError for names SWMM cannot take, OutputError when the file cannot be written.
void writeSwmmInput(const std::filesystem::path &file, const Project &project,
                    const NetworkOrder &order, const DesignResult &result, const PlanLayout &plan);

}  // namespace zev::cli::swmm
