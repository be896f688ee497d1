// The design report's content: cover, criteria, computation sheet, manholes, plan, profiles,
// checks and excavation, built from a design attempt, also one the library refused.
#pragma once

#include <string>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"
#include "report/report_document.hpp"
#include "design/storms.hpp"

namespace zev::cli::reporting {

// `project` is the one designed: the design storm's when the project has storms. `withStorms` is
// the project as read, whose check storms ran as `checks` on the network designed (none without
// storms, or when the design was refused).
Document designReport(const Project &project, const NetworkOrder &order,
                      const DesignAttempt &attempt, const std::string &source,
                      const Project &withStorms, const std::vector<storms::StormRun> &checks);

}  // namespace zev::cli::reporting
