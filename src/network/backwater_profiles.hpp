// Grades along one sewer, from its downstream end (downHgl, downEgl known) to its upstream end.
//
// Glossary (elevations and heads in ft, depths and sizes in in, velocities in ft/s, flow in cfs):
//   Zu, Zd  invert at the upstream end (upInvert) and at the downstream end (Zu - length * slope)
//   Q       design flow
//   Vf      velocity of the design flow in the full section (fullState.velocity)
//   Sf      Manning friction slope (ft/ft) of a velocity and a hydraulic radius A / P (in)
//   Ls      length that flows full from the downstream end (transitionDistance)
//   Lo      open-channel length upstream of the full part, length - Ls
//   Zt      invert at the transition point, Zu - Lo * slope
//   yc, Vc  critical depth and velocity; Ec = Zu + yc / 12 + Vc^2 / 64.4, the EGL of critical
//           flow at the upstream end
//   Et      energy grade that the supercritical profile carries to the upstream end
//
// The three steps run in this order on every sewer but the outfall: the surcharged part, then,
// when an open-channel part remains, one of the two profiles (subcritical when the normal-depth
// Froude number is at most 1). The surcharged part hands the profile the grades at the transition
// point; the profile returns the upstream grades. Each step reads the sewer's own record (its
// geometry and flow states) and writes nothing: the walk puts the results into the record.
#pragma once

#include <cstdint>

#include "network/result_codes.hpp"
#include "zev.h"

namespace zev::network::backwater {

// HGL and EGL elevations (ft) at one point of a sewer.
struct Grades {
    double hgl;
    double egl;
};

// Where full flow from the downstream end gives way to open-channel flow.
struct Transition {
    double distance;      // ft from the downstream end (transitionDistance)
    double frictionLoss;  // ft, the EGL's rise over the full part
    Grades grades;        // at the transition point
};

// What a profile finds: the upstream grades and, where it changes them, the transition distance
// and the downstream grades.
struct Profile {
    Grades up;
    double frictionLoss;  // ft, up.egl - down.egl
    double transitionDistance;
    Grades down;   // the downstream grades, rewritten only when a steep sewer is stepped down
    bool stepped;  // the supercritical profile marched down from critical depth at the inlet
    std::int32_t code;  // 0, subcriticalProfileFailed or supercriticalStepFailed
};

// The length that flows full from the downstream end, whose grades are `down`.
Transition surchargedPart(const ManholeSewer &sewer, Grades down) noexcept;

// Mild sewer: the upstream depth whose energy balances the friction over the open part.
// On failure (subcriticalProfileFailed) the upstream grades and the friction loss are 0.
Profile subcriticalProfile(const ManholeSewer &sewer, Grades down, const Transition &t) noexcept;

// Steep sewer: critical depth at the upstream end, or the depth at the energy carried up to it.
// On failure (supercriticalStepFailed) the record is to keep what the surcharged part gave it.
Profile supercriticalProfile(const ManholeSewer &sewer, Grades down, const Transition &t) noexcept;

}  // namespace zev::network::backwater
