// Why the library refused a sewer, in engineering terms and with the figures of the refused run:
// the energy a sewer arrives with against the energy grade in the manhole it drains to, a flow too
// near critical for a water surface to be found upstream, a flow that fills the sewer.
#pragma once

#include <cstddef>
#include <string>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::assistant {

// The engineer's name of the element ("MH 21") or, without one, "element 21".
std::string elementName(const Project &project, std::size_t i);

// One sentence, without the code's meaning (which the caller gives).
std::string refusalReason(const Project &project, const NetworkOrder &order,
                          const DesignAttempt &attempt);

}  // namespace zev::cli::assistant
