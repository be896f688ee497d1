// The checks a reviewer makes of a design, against the limits of the project's "checks" object or
// their defaults (project.hpp, CheckLimits), computed once here for every face: the terminal
// table's findings, the report, the JSON and the Python binding.
//
//   surcharge     HGL above the crown at either end of a sewer, in the design storm
//   freeboard     the rim above the HGL and above the EGL of each manhole, the highest of its own
//                 sewer's upper end and the outlets of the sewers entering it; the line
//                 checks.freeboardOn names governs, the other is shown beside it
//   jump          a steep sewer (Froude number at normal depth above 1) whose flow turns
//                 subcritical within it (its lower end above critical depth, its upper end not)
//                 or at its outlet manhole (it arrives supercritical where the sewer leaving that
//                 manhole starts subcritical)
//   size          a sewer smaller in rise or span than a sewer discharging into its manhole
//   velocity      at normal depth and flowing full (the capacity velocity), minimum and maximum
//   slope         below the minimum
//   cover         below the minimum at either end
//   given size    smaller than the computed one
//
// The outfall is not checked: its water level is the tailwater, the boundary condition the grade
// lines start from, and it has no sewer of its own.
//
// Units: elevations, heads and cover in ft, sizes and depths in in, velocities in ft/s, slopes in
// ft/ft.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"
#include "zev.h"

namespace zev::cli {

struct Finding {
    Finding(std::size_t element, std::string check, std::string title, std::string where,
            std::string quantity, double value, double limit, std::string unit, int decimals,
            std::string note = {})
        : element(element),
          check(std::move(check)),
          title(std::move(title)),
          where(std::move(where)),
          quantity(std::move(quantity)),
          value(value),
          limit(limit),
          unit(std::move(unit)),
          decimals(decimals),
          note(std::move(note))
    {
    }

    std::size_t element;   // project index: the sewer's element, or the manhole's
    std::string check;     // the kind, as the JSON names it: "surcharge", "freeboard", "jump"...
    std::string title;     // what the reviewer reads: "HGL above the crown"
    std::string where;     // "upper end", "lower end", "manhole", "sewer", "outlet manhole"
    std::string quantity;  // what `value` measures: "HGL above the crown", "EGL freeboard"
    double value = 0;      // in `unit`
    double limit = 0;      // in `unit`
    std::string unit;      // "ft", "ft/s", "ft/ft", "in"; empty for a ratio
    int decimals = 2;      // of the shown value and limit
    std::string note;      // the figures beside it ("Q/capacity 1.81"); may be empty
    std::string storm;     // empty: the design storm; else the check storm's name
    bool governs = true;   // false: a freeboard of the line checks.freeboardOn does not name
};

// Which analyses reached element i: a refused design is checked as far as it got.
struct Reached {
    std::function<bool(std::size_t)> sized, graded, trenched;
};

// Every finding of a complete design, sewers in drainage order (each after those upstream).
std::vector<Finding> designChecks(const Project &project, const NetworkOrder &order,
                                  const DesignResult &result, const CheckLimits &limits);

// The same for a design that may have been refused, as far as `reached` says.
std::vector<Finding> designChecks(const Project &project, const NetworkOrder &order,
                                  const DesignResult &result, const CheckLimits &limits,
                                  const Reached &reached);

// The freeboard of every manhole in a check storm's run, findings named with `storm`.
std::vector<Finding> stormChecks(const Project &project, const NetworkOrder &order,
                                 const DesignResult &result, const CheckLimits &limits,
                                 const std::string &storm);

// The shown value and limit: "0.85 ft".
std::string valueText(const Finding &f);
std::string limitText(const Finding &f);

// The findings as a JSON array, each {"id", "name" (when the element has one), "check",
// "title", "where", "quantity", "value", "limit", "unit", "note", "storm" (check storms only),
// "governs" (freeboard only)}, nested at `indent` spaces.
std::string findingsJson(const Project &project, const std::vector<Finding> &findings, int indent);

// The findings under the terminal table: a heading and one line each.
std::string findingsText(const Project &project, const std::vector<Finding> &findings);

}  // namespace zev::cli
