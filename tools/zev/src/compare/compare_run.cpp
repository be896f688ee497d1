#include "compare/compare_run.hpp"

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/printable.hpp"
#include "compare/design_comparison.hpp"
#include "design/project_design.hpp"
#include "design/storms.hpp"
#include "project/name_rules.hpp"

namespace zev::cli::compare {

namespace {

struct ComparedDesign {
    std::string label;
    Project project;
    DesignResult result;
};

ComparedDesign comparedDesign(const SideInput &in, bool verbose)
{
    const Project &p = *in.project;
    ComparedDesign d{in.source, storms::designStormProject(p), {}};
    DesignAttempt attempt = designAttempt(d.project, *in.order, in.source, verbose);
    if (attempt.refusedBy)
        throw DesignError(refusalMessage(attempt, d.project, in.source),
                          refusalParts(attempt, d.project, in.source));
    d.result = std::move(attempt.result);
    const std::string &storm = in.storm;
    if (storm.empty() || (!p.storms.empty() && namesMatch(storm, p.storms.front().name))) {
        if (!storm.empty())
            d.label = fmt::format("{}, storm {}", d.label, quotedExcerpt(storm));
        return d;
    }
    for (storms::StormRun &run : storms::runCheckStorms(p, *in.order, d.result))
        if (namesMatch(storm, p.storms[run.storm].name)) {
            if (run.attempt.refusedBy)
                throw DesignError(refusalMessage(run.attempt, run.project, d.label),
                                  refusalParts(run.attempt, run.project, d.label));
            d.label = fmt::format("{}, check storm {}", d.label, quotedExcerpt(storm));
            d.project = std::move(run.project);
            d.result = std::move(run.attempt.result);
            return d;
        }
    throw InputError(fmt::format("{}: no storm named {}", d.label, quotedExcerpt(storm)));
}

}  // namespace

std::string compareDesigns(const SideInput &a, const SideInput &b, bool verbose)
{
    const ComparedDesign da = comparedDesign(a, verbose);
    const ComparedDesign db = comparedDesign(b, verbose);
    return comparisonText({da.label, &da.project, a.order, &da.result},
                          {db.label, &db.project, b.order, &db.result});
}

}  // namespace zev::cli::compare
