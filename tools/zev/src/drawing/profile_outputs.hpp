// The outputs of a profile: the path chosen (from an element named or the longest), the drawing
// with the check storms' water levels, and the path's manholes as CSV.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/output_file.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "drawing/profile_path.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The element the path starts at: the one `from` names (its name, else its id), else the start of
// the longest path. Throws InputError for a network without sewers, an element not found and the
// outfall.
std::size_t profileStart(const Project &project, const NetworkOrder &order,
                         const std::optional<std::string> &from);

// The profile from `start` with the check storms' grade lines (refused ones left out).
Profile stormProfile(std::size_t start, const Project &project, const NetworkOrder &order,
                     const DesignResult &result, const std::vector<storms::StormRun> &checks);

// The path's manholes from the outfall up, one row each: id, name, station_ft, ground_elev_ft,
// up_invert_ft, down_invert_ft, rise_in, span_in, design_flow_cfs, up_hgl_ft, down_hgl_ft,
// up_egl_ft, down_egl_ft; the outfall's sewer cells blank. Numbers in their shortest exact form.
void writeProfileCsv(OutputFile &out, std::size_t start, const Project &project,
                     const NetworkOrder &order, const DesignResult &result);

}  // namespace zev::cli
