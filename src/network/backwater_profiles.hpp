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
// Froude number is at most 1). Between them upHgl and upEgl hold the grades at the transition
// point; the profile reads them there and replaces them with the upstream grades.
#pragma once

#include <cstdint>

#include "network/result_codes.hpp"
#include "zev.h"

namespace zev::network::backwater {

// Sets transitionDistance, frictionLoss and the grades at the transition point; always 0.
std::int32_t surchargedPart(ManholeSewer &sewer) noexcept;

// Mild sewer: the upstream depth whose energy balances the friction over the open part.
// 0, or subcriticalProfileFailed with upHgl, upEgl and frictionLoss set to 0.
std::int32_t subcriticalProfile(ManholeSewer &sewer) noexcept;

// Steep sewer: critical depth at the upstream end, or the depth at the energy carried up to it.
// 0, or supercriticalStepFailed with the record as it was.
std::int32_t supercriticalProfile(ManholeSewer &sewer) noexcept;

}  // namespace zev::network::backwater
