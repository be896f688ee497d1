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
// parent's upHgl and upEgl, or the tailwater at the outfall) are known when a sewer is processed.
// Each step returns its results as a value; the walk writes them into the record.
#pragma once

#include <cstdint>

#include "network/backwater_profiles.hpp"
#include "network/result_codes.hpp"
#include "zev.h"

namespace zev::network::backwater {

// The manhole a sewer discharges into, as the walk has found it.
struct ReceivingManhole {
    Grades levels;        // its water levels: the parent's upHgl and upEgl, the tailwater at the
                          // outfall (with the largest EGL brought there so far)
    double fullVelocity;  // Vp, the full-flow velocity of the sewer leaving it (ft/s)
    bool isOutfall;
};

// Losses of N in the receiving manhole (ft).
struct ManholeLosses {
    bool lossCoeffRaised;  // K was below the smallest coefficient and is raised to it
    double lossHead;
    double junctionHead;
};

// The manhole step's result: N's losses and the grades at its downstream end.
struct Outlet {
    ManholeLosses losses;
    Grades arriving;  // Hd, Ed
    Grades down;      // downHgl, downEgl
    bool free;        // N's own outlet condition carries at least the arriving energy
    std::int32_t code;  // 0, or inconsistentOutletGrades
};

// The grades of the outfall element: everything at the tailwater.
Grades outfallGrades(double tailwaterElevFt) noexcept;

// The manhole that a sewer whose parent is `parent` discharges into: the parent's upstream
// levels, or the tailwater when the parent is the outfall.
ReceivingManhole receivingManhole(const ManholeSewer &parent, bool parentIsOutfall,
                                  double tailwaterElevFt) noexcept;

// Losses in the receiving manhole and the grades at the downstream end of `sewer`.
Outlet manholeStep(const ManholeSewer &sewer, const ReceivingManhole &receiving) noexcept;

// Everything backwater finds for one sewer, and how far it got: the manhole step, then the
// surcharged part, then (when an open-channel part remains) a profile.
struct SewerGrades {
    enum class Reached { outlet, transition, profile };
    Reached reached;
    Outlet outlet;
    Transition transition;  // set from `transition` on
    Profile profile;        // set at `profile`
    std::int32_t code;      // the element's code: 0, or the first step's nonzero code
};

// The grades of one sewer discharging into `receiving`.
SewerGrades sewerGrades(const ManholeSewer &sewer, const ReceivingManhole &receiving) noexcept;

// Puts what the steps found for `sewer` into its record, in the order the steps find it: K where
// raised and the losses first (lossHead is the first field written on every sewer the walk
// reaches), the outfall's EGL when the sewer discharges into it (the largest Ed brought there),
// the downstream grades, then the fields of each later step the sewer reached. A failed step
// leaves its own fields as they were, except the subcritical profile's, which become 0.
void recordSewerGrades(ManholeSewer &sewer, ManholeSewer &receiving, bool receivingIsOutfall,
                       const SewerGrades &grades) noexcept;

// The outfall's record: lossHead, junctionHead and frictionLoss 0, every grade from `grades`.
void recordOutfallGrades(ManholeSewer &outfall, Grades grades) noexcept;

}  // namespace zev::network::backwater
