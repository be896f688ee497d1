// One design run through the library, in the host's calling order: initialize, parameters,
// elements parent first, local contributions, sizing, backwater, excavation, read back, finalize.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "network_check.hpp"
#include "progress.hpp"
#include "project.hpp"
#include "zev.h"

namespace zev::cli {

struct DesignResult {
    SystemParam system;                 // read back after the run: totalExcavation set
    std::vector<ManholeSewer> records;  // read back, one per project element, in project order
};

// A library call returned a nonzero code; the message gives its meaning and, where the records
// tell, the element at which the analysis stopped.
class DesignError : public std::runtime_error {
public:
    explicit DesignError(const std::string &message) : std::runtime_error(message) {}
};

// `progress`, when given, hears of each stage as it starts.
DesignResult runDesign(const Project &project, const NetworkOrder &order, const std::string &source,
                       Progress *progress = nullptr);

}  // namespace zev::cli
