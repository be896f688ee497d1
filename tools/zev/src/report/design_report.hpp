// The design report's content: cover, criteria, computation sheet, manholes, plan, profiles,
// checks and excavation, built from a design attempt, also one the library refused.
#pragma once

#include <string>

#include "design_run.hpp"
#include "network_check.hpp"
#include "project.hpp"
#include "report_document.hpp"

namespace zev::cli::reporting {

Document designReport(const Project &project, const NetworkOrder &order,
                      const DesignAttempt &attempt, const std::string &source);

}  // namespace zev::cli::reporting
