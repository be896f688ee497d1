// `zev compare`: each side designed, its design storm or one of its storms by name, and the text
// of what differs.
#pragma once

#include <string>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::compare {

// A side of a comparison: the project as read, checked, and the name of the storm wanted (empty:
// its design storm). `source` names the project in messages and in the table.
struct SideInput {
    const Project *project;
    const NetworkOrder *order;
    std::string source;
    std::string storm;
};

// Designs both sides, `a` first, and returns the comparison. Throws InputError (no such storm),
// DesignError (a refused design or storm).
std::string compareDesigns(const SideInput &a, const SideInput &b, bool verbose);

}  // namespace zev::cli::compare
