#include "assistant/refusal_reasons.hpp"

#include <cmath>

#include <fmt/format.h>

#include "assistant/hydraulic_terms.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli::assistant {

namespace {

// The levels that arrive at the outlet of a sewer from the manhole it drains to, ft: the water
// level and energy grade there plus the manhole and junction losses (none at the outfall, whose
// energy grade the sewer's own step has already raised).
struct ArrivingGrades {
    double hgl;
    double egl;
};

ArrivingGrades arrivingGrades(const ManholeSewer &sewer, const ManholeSewer &receiving,
                              bool intoOutfall)
{
    const double losses = intoOutfall ? 0 : sewer.lossHead + sewer.junctionHead;
    return {receiving.upHgl + losses, receiving.upEgl + losses};
}

std::string manholeStepReason(const Project &project, const NetworkOrder &order,
                              const DesignAttempt &attempt, std::size_t i)
{
    const ManholeSewer &r = attempt.result.records[i];
    const std::size_t p = order.parent[i];
    const ManholeSewer &receiving = attempt.result.records[p];
    const ArrivingGrades arriving = arrivingGrades(r, receiving, order.isOutfall(p));
    const std::string from = elementName(project, i);
    const std::string into = elementName(project, p);
    if (arriving.egl > r.downEgl) {
        // The energy in the manhole carries the velocity head of the flow leaving it at its upper
        // end; the sewer's own flow, held at the water level there, runs slower than that.
        const double outflowVelocity = velocityOfHead(receiving.upEgl - receiving.upHgl);
        const double outletVelocity = velocityOfHead(r.downEgl - r.downHgl);
        return fmt::format(
            "the sewer from {} arrives {:.2f} ft below the energy grade in {} ({:.2f} ft with the "
            "manhole losses), whose outflow runs at {:.1f} ft/s: held at the water level there "
            "({:.2f} ft), its own flow of {:.2f} cfs runs at {:.1f} ft/s and carries energy to "
            "{:.2f} ft",
            from, arriving.egl - r.downEgl, into, arriving.egl, outflowVelocity, double{r.downHgl},
            double{r.designFlow}, outletVelocity, double{r.downEgl});
    }
    return fmt::format(
        "the water in {} stands at {:.2f} ft, above the energy grade of {:.2f} ft that the free "
        "outlet of the sewer from {} carries; no single depth at its outlet has both",
        into, arriving.hgl, double{r.downEgl}, from);
}

std::string subcriticalReason(const Project &project, std::size_t i, const ManholeSewer &r)
{
    const double criticalEnergy =
        r.upInvert + inchesToFeet(r.criticalState.depth) + velocityHead(r.criticalState.velocity);
    return fmt::format(
        "the flow in the sewer from {} is so near critical (Froude number {:.2f} at its normal "
        "depth of {:.1f} in, critical depth {:.1f} in) that critical flow at its upper end already "
        "carries energy to {:.2f} ft, more than arrives from downstream ({:.2f} ft at its outlet) "
        "with the friction along it: the water surface upstream would lie below critical depth",
        elementName(project, i), double{r.normalState.froude}, double{r.normalState.depth},
        double{r.criticalState.depth}, criticalEnergy, double{r.downEgl});
}

std::string sizingReason(const Project &project, std::int32_t code, std::size_t i,
                         const ManholeSewer &r)
{
    const std::string name = elementName(project, i);
    switch (code) {
    case ZEV_DESIGN_FLOW_WITHOUT_INTENSITY:
        return fmt::format("the design flow given for the sewer from {} ({:.2f} cfs) implies no "
                           "rainfall intensity over the area that drains to it",
                           name, double{r.givenDesignFlow});
    case ZEV_SIZE_ABSENT:
        if (r.designFlow < presenceThreshold)
            return fmt::format("no flow reaches the sewer from {}: no catchment drains to it or to "
                               "anything upstream of it, and no design flow is given",
                               name);
        return fmt::format("no size carries {:.2f} cfs in the sewer from {} at a slope of {:.4f} "
                           "with Manning n {:.3f}",
                           double{r.designFlow}, name, double{r.slope}, double{r.manningN});
    default: {
        const bool critical = r.criticalState.depth < presenceThreshold;
        return fmt::format("no {} depth of {:.2f} cfs is found in the {:.0f} in sewer from {} at a "
                           "slope of {:.4f}",
                           critical ? "critical" : "normal", double{r.designFlow}, double{r.rise},
                           name, double{r.slope});
    }
    }
}

}  // namespace

std::string elementName(const Project &project, std::size_t i)
{
    const ElementInput &e = project.elements[i];
    return e.name.empty() ? fmt::format("element {}", e.record.id) : e.name;
}

std::string refusalReason(const Project &project, const NetworkOrder &order,
                          const DesignAttempt &attempt)
{
    if (!attempt.stoppedAt)
        return "the library gave no element at which it stopped";
    const std::size_t i = *attempt.stoppedAt;
    const ManholeSewer &r = attempt.result.records[i];
    switch (attempt.code) {
    case ZEV_LOCAL_FLOW_WITHOUT_INTENSITY:
        return fmt::format("the local flow given for {} ({:.2f} cfs) comes from a catchment whose "
                           "equivalent runoff area caFactor1 x caFactor2 is {:.3f}",
                           elementName(project, i), double{r.givenLocalFlow},
                           r.caFactor1 * r.caFactor2);
    case ZEV_DESIGN_FLOW_WITHOUT_INTENSITY:
    case ZEV_SIZE_ABSENT:
    case ZEV_OPEN_CHANNEL_DEPTH_ABSENT: return sizingReason(project, attempt.code, i, r);
    case ZEV_OPEN_CHANNEL_WITHOUT_FROUDE:
        return fmt::format(
            "the sewer from {} flows full at its design flow ({:.2f} cfs against a capacity of "
            "{:.2f} cfs), yet the water below it stands under its crown, so an open-channel part "
            "remains that has no normal depth to follow",
            elementName(project, i), double{r.designFlow}, capacity(r));
    case ZEV_INCONSISTENT_OUTLET_GRADES: return manholeStepReason(project, order, attempt, i);
    case ZEV_SUBCRITICAL_PROFILE_FAILED: return subcriticalReason(project, i, r);
    case ZEV_SUPERCRITICAL_STEP_FAILED:
        return fmt::format(
            "the profile of the steep sewer from {} (Froude number {:.2f} at normal depth), "
            "stepped down from critical depth at its upper end, found no depth within one step",
            elementName(project, i), double{r.normalState.froude});
    default: return "";
    }
}

}  // namespace zev::cli::assistant
