// Backwater at the manholes: the grades at the outfall and at the downstream end of each sewer.
//
// Glossary (elevations and heads in ft, depths and sizes in in, velocities in ft/s, flow in cfs):
//   N, P    a sewer and its parent, the element whose manhole N discharges into
//   V, Vp   full-flow velocities of N and of P (fullState.velocity)
//   K, Kj   manhole loss and junction coefficients of N
//   Zd      invert of N at its downstream end, upInvert - length * slope
//   Hd, Ed  HGL and EGL arriving from the receiving manhole, losses included
//   F       Froude number of N's normal depth (0 when sizing found N flowing full or flat)
//   y, Vy   depth and velocity of N's own outlet condition; Hy, Ey its HGL and EGL
//   V*      velocity at N's downstream end when the water downstream controls
//
// The walk visits every element after its parent, so the levels in the receiving manhole (the
// parent's upHgl and upEgl) are known when a sewer is processed.
#pragma once

#include <cstdint>

#include "network/result_codes.hpp"
#include "zev.h"

namespace zev::network::backwater {

// The outfall element: every grade at the tailwater, no losses.
void outfallStep(ManholeSewer &outfall, double tailwaterElevFt) noexcept;

// Losses in the receiving manhole and the grades at the downstream end of `sewer`. Writes the
// outfall's upEgl when `receiving` is the outfall. 0, or inconsistentOutletGrades.
std::int32_t manholeStep(ManholeSewer &sewer, ManholeSewer &receiving,
                         bool receivingIsOutfall) noexcept;

}  // namespace zev::network::backwater
