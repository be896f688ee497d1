// The checks a reviewer makes first, against the limits of the project's "checks" object or their
// defaults: cover, the HGL against the rim and the freeboard, the velocity of the design flow, and
// a given size smaller than the computed one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/network_check.hpp"
#include "project/project.hpp"
#include "zev.h"

namespace zev::cli::reporting {

struct Finding {
    std::size_t element;  // project index: the sewer's element, or the manhole's
    std::string check;    // "cover below the minimum"
    std::string where;    // "upper end", "manhole"
    std::string value;    // with its unit
    std::string limit;    // with its unit
};

// `reached(i, backwater)` tells whether the analyses that a check reads reached element i.
struct Reached {
    std::function<bool(std::size_t)> sized, graded, trenched;
};

// The HGL against the rim and the freeboard at manhole `i`, appended to `found`; `where` says of
// which storm when there are several.
void checkFreeboard(std::size_t i, const ManholeSewer &r, const CheckLimits &limits,
                    const std::string &where, std::vector<Finding> &found);

std::vector<Finding> designFindings(const Project &project, const NetworkOrder &order,
                                    const std::vector<ManholeSewer> &records,
                                    const Reached &reached);

}  // namespace zev::cli::reporting
