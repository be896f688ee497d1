"""The design assistant: where the library refuses a sewer, the smallest change that lets the
design pass.

When an analysis stops at a sewer, the assistant tries the changes a designer makes, each kind in
order of growing magnitude and the kinds in the order that suits the refusal:

  drop   the sewer laid higher, so that it falls into the manhole it drains to: its upper invert
         (or crown, where it is given as a crown) raised in steps of DROP_STEP_FT, and every sewer
         upstream of it raised alike, as long as every cover keeps the minimum;
  slope  the sewer laid flatter or steeper about its upper end, in steps of SLOPE_STEP_SHARE of
         its slope, within the cover at its lower end and the invert of the sewer leaving the
         manhole below;
  size   the next standard sizes (3-inch steps below 36 in, 6-inch steps from there).

The library is the judge of every proposal: each is tried first on a small probe network (the
sewer and the path below it, frozen as designed), then on the whole changed project. An accepted
change is kept on a copy of the inputs and the design goes on, until it completes or no change
helps. The Network's own inputs are never changed.

  with zev.Network.from_project("first-layout.json") as net:
      found = net.suggest()
      for s in found.suggestions:
          print(s.name, s.code, s.reason, s.change_text)
      found.write_project("revised.json")   # the inputs with the changes and nothing else

Units: feet for elevations, drops and covers, inches for sizes, ft/ft for slopes, cubic feet for
excavation.
"""

import copy
import ctypes
import dataclasses
import math
import os
import textwrap
import time
from typing import Optional, Tuple

from . import errors as _codes
from . import project as _project
from . import stopping_element as _stopping
from .errors import ZevError, meaning
from .input_error import InputError, shown
from .records import ELEMENT_INPUT_FIELDS, ManholeSewer, record_to_dict
from .results_table import (
    BOX, CUBIC_FEET_PER_CUBIC_YARD, INCHES_PER_FOOT, PRESENCE_THRESHOLD,
    SQUARE_INCHES_PER_SQUARE_FOOT,
)

__all__ = ["Suggestions", "Suggestion", "DesignChange", "ChangeEffect", "suggest"]

# ---- the steps and bounds of the changes tried (the zev command's assistant uses the same) ---
DROP_STEP_FT = 0.05           # drops step by this, the precision a drop manhole is built to
DROP_TRIALS = 200             # drops tried: at most 10 ft
SLOPE_STEP_SHARE = 0.02       # trial slopes step by this share of the sewer's slope ...
SLOPE_TRIALS = 25             # ... up to half flatter and half steeper
SLOPE_DECIMALS = 5            # a trial slope is written with this many decimals
ELEVATION_DECIMALS = 6        # an elevation after a drop keeps a millionth of a foot
SIZE_TRIALS = 3               # standard sizes tried above the one in use
SMALL_SIZE_STEP_IN = 3.0      # standard sizes step by 3 in below 36 in ...
LARGE_SIZE_STEP_IN = 6.0      # ... and by 6 in from there
LARGE_SIZES_FROM_IN = 36.0
WHOLE_NETWORK_TRIALS_PER_SEWER = 4  # changes that pass the probe but not the whole network
DEFAULT_MIN_COVER_FT = 2.0    # the minimum cover when the project's "checks" give none
TWICE_GRAVITY = 64.4          # ft/s^2: a velocity head is v * v / 64.4

DROP, SLOPE, SIZE = "drop", "slope", "size"

# The kinds of change tried for each refusal, in order. A refusal not listed has no change of
# these kinds that could help: its input itself must change.
KINDS_FOR_CODE = {
    _codes.ZEV_INCONSISTENT_OUTLET_GRADES: (DROP, SIZE, SLOPE),
    _codes.ZEV_SUBCRITICAL_PROFILE_FAILED: (SLOPE, DROP, SIZE),
    _codes.ZEV_SUPERCRITICAL_STEP_FAILED: (SLOPE, SIZE, DROP),
    _codes.ZEV_OPEN_CHANNEL_WITHOUT_FROUDE: (SIZE, SLOPE),
    _codes.ZEV_OPEN_CHANNEL_DEPTH_ABSENT: (SIZE, SLOPE),
}
# Steep-sewer refusals are met by laying the sewer steeper first, the others flatter first.
STEEPER_FIRST = frozenset({_codes.ZEV_SUPERCRITICAL_STEP_FAILED,
                           _codes.ZEV_OPEN_CHANNEL_WITHOUT_FROUDE,
                           _codes.ZEV_OPEN_CHANNEL_DEPTH_ABSENT})
# ---- end of the steps and bounds

_LOCAL, _SIZING, _BACKWATER, _EXCAVATION = (
    "zev_calcLocalContrib", "zev_sizeSewers", "zev_calcBackwater", "zev_calcExcavaton")
_ANALYSES = (_LOCAL, _SIZING, _BACKWATER, _EXCAVATION)
ANALYSIS_NAMES = {_LOCAL: "the local contributions", _SIZING: "sewer sizing",
                  _BACKWATER: "the backwater analysis", _EXCAVATION: "the excavation analysis"}
_SESSION_WIDTH = 100  # columns of the session's text


# ---- arithmetic as the command's assistant does it ------------------------------------------

def round_to_decimals(x, decimals):
    """`x` rounded to `decimals` places, halves away from zero."""
    scale = 10.0 ** decimals
    scaled = abs(x * scale)
    whole = math.floor(scaled)
    if scaled - whole >= 0.5:
        whole += 1
    return math.copysign(whole, x) / scale


def next_standard_size(rise_in):
    """The next standard size above `rise_in` (in)."""
    step = SMALL_SIZE_STEP_IN if rise_in < LARGE_SIZES_FROM_IN else LARGE_SIZE_STEP_IN
    return (math.floor(rise_in / step) + 1) * step


def _velocity_head(velocity):
    return velocity * velocity / TWICE_GRAVITY


def _velocity_of_head(head_ft):
    return math.sqrt(head_ft * TWICE_GRAVITY) if head_ft > 0 else 0.0


def _smaller_cover(r):
    return min(r.upCover, r.downCover)


# ---- the public records ---------------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class DesignChange:
    """A change of one sewer's inputs: `kind` is "drop" (drop_ft, ft, the sewer and everything
    upstream raised), "slope" (the new slope, ft/ft) or "size" (the given rise_in and span_in,
    in)."""

    kind: str
    element: int  # id of the sewer changed
    drop_ft: float = 0.0
    slope: float = 0.0
    rise_in: float = 0.0
    span_in: float = 0.0


@dataclasses.dataclass(frozen=True)
class ChangeEffect:
    """Cover (ft) at both ends and excavation (cu ft) of the changed sewer, (before, after); for a
    drop, the sewers upstream raised alike and the least cover among them after (ft)."""

    up_cover_ft: Tuple[float, float]
    down_cover_ft: Tuple[float, float]
    excavation_cu_ft: Tuple[float, float]
    raised_upstream: int = 0
    least_cover_upstream_ft: float = 0.0

    def __str__(self):
        text = (f"cover {self.up_cover_ft[0]:.2f} -> {self.up_cover_ft[1]:.2f} ft at the upper"
                f" end, {self.down_cover_ft[0]:.2f} -> {self.down_cover_ft[1]:.2f} ft at the"
                " lower end; excavation of this sewer"
                f" {self.excavation_cu_ft[0] / CUBIC_FEET_PER_CUBIC_YARD:.0f} ->"
                f" {self.excavation_cu_ft[1] / CUBIC_FEET_PER_CUBIC_YARD:.0f} cu yd")
        if self.raised_upstream > 0:
            plural = "" if self.raised_upstream == 1 else "s"
            text += (f"; {self.raised_upstream} sewer{plural} upstream raised alike, the least"
                     f" cover among them now {self.least_cover_upstream_ft:.2f} ft")
        return text


@dataclasses.dataclass(frozen=True)
class Suggestion:
    """One refused sewer: the analysis (its export) and result code that refused it, why, in
    engineering terms with the figures, and the change proposed with its effect, or, when no
    change helps, what stands in the way (`no_change`)."""

    element: int   # id of the refused sewer
    name: str      # the engineer's name of it ("MH 21", else "element 21")
    analysis: str  # the export that refused it, such as "zev_calcBackwater"
    code: int
    reason: str
    change: Optional[DesignChange] = None
    change_text: str = ""
    no_change: str = ""
    effect: Optional[ChangeEffect] = None

    @property
    def meaning(self):
        """The result code in words."""
        return meaning(self.code, self.analysis)


# ---- the network as the assistant revises it ------------------------------------------------

class Inputs:
    """The inputs of a design run in project order: the parameter block, the element records,
    and the tree (parent and children by project index)."""

    def __init__(self, system, records, ids, parents, names):
        self.system = system
        self.records = records  # ManholeSewer input records, project order
        self.ids = ids
        index = {element_id: i for i, element_id in enumerate(ids)}
        self.parent = [None if p is None else index[p] for p in parents]
        self.children = [[] for _ in ids]
        for i, p in enumerate(self.parent):
            if p is None:
                self.outfall = i
            else:
                self.children[p].append(i)
        self.names = names
        self.addition = self.upstream_of(self.outfall)  # every element after its parent
        walk = _stopping.parent_first(self.outfall, lambda i: self.children[i])
        self.walk = walk  # the library's parent-first walk, by project index

    def upstream_of(self, element):
        """Every element upstream of `element`, itself included, parents before children."""
        found = [element]
        for i in found:
            found.extend(self.children[i])
        return found

    def name(self, i):
        return self.names[i] or f"element {self.ids[i]}"

    def copy(self):
        other = object.__new__(Inputs)
        other.__dict__.update(self.__dict__)
        other.records = list(self.records)
        return other


@dataclasses.dataclass
class _Attempt:
    """One design run: the export that refused (None: every analysis ran through), its code,
    the project index of the element it stopped at, and every record as the library left it."""

    refused_by: Optional[str]
    code: int
    stopped_at: Optional[int]
    records: list


def _copy(record):
    return ManholeSewer.from_buffer_copy(record)


def _add(library, parent_id, record, element_id):
    code = library.zev_addManholeSewer(parent_id, ctypes.byref(record))
    if code != 0:
        raise ZevError(code, "zev_addManholeSewer", element=element_id)


def _attempt_design(library, inputs):
    """The four analyses on the whole network; after a refusal in backwater, trench and cover
    still come from the sizes and inverts, and show what room there is to change the sewers."""
    library.zev_initialize()
    try:
        library.zev_setSystemParam(ctypes.byref(inputs.system))
        for i in inputs.addition:
            record = _copy(inputs.records[i])
            _stopping.mark_unreached(record)
            parent = inputs.parent[i]
            _add(library, 0 if parent is None else inputs.ids[parent], record, inputs.ids[i])
        refused_by, code = None, 0
        for export in _ANALYSES:
            code = getattr(library, export)()
            if code != 0:
                refused_by = export
                break
        if refused_by == _BACKWATER:
            library.zev_calcExcavaton()
        records = []
        for element_id in inputs.ids:
            record = ManholeSewer()
            library.zev_getManholeSewer(element_id, ctypes.byref(record))
            records.append(record)
    finally:
        library.zev_finialize()
    stopped = None
    if refused_by is not None and code != _codes.ZEV_EMPTY_NETWORK:
        by_index = dict(enumerate(records))
        stopped = _stopping.stopping_element(refused_by, by_index, inputs.walk)
    return _Attempt(refused_by, code, stopped, records)


def _same_refusal(a, b):
    return a.refused_by == b.refused_by and a.stopped_at == b.stopped_at


# ---- probe networks -------------------------------------------------------------------------

def _without_catchment(record, design_flow_cfs):
    """The record with its own catchment taken away: its flow then comes only from the design
    flow given, which routing takes as it is."""
    r = _copy(record)
    for field in ("overlandCoeff", "overlandLength", "overlandSlope", "channelLength",
                  "channelVelocity", "caFactor1", "caFactor2", "givenLocalFlow"):
        setattr(r, field, 0.0)
    r.givenDesignFlow = design_flow_cfs
    return r


def _frozen_as_designed(designed):
    """A sewer as designed: its size, invert and flow given."""
    r = _without_catchment(designed, designed.designFlow)
    r.givenRise = designed.rise
    r.givenSpan = designed.span
    r.invertGiven = 1
    return r


@dataclasses.dataclass
class _ProbeOutcome:
    refused_by: Optional[str]
    code: int
    sewer: ManholeSewer  # the probed sewer's record after the run, excavation included


class _Probe:
    """A small network on which the library decides whether one sewer gets through sizing and
    backwater as it would on the whole network: the outfall, the sewers into the outfall that
    the walk takes before this sewer's line, and the path from the outfall up to the sewer, each
    frozen as designed. For a refusal in sizing, the sewer alone on the outfall."""

    def __init__(self, library, inputs, refused, element):
        self.library = library
        self.system = inputs.system
        outfall = inputs.outfall
        self.sewer_parent = inputs.ids[outfall]
        self.design_flow = refused.records[element].designFlow
        self.frozen = [(0, inputs.records[outfall])]
        if refused.refused_by != _BACKWATER:
            return
        path = []  # from the sewer's receiving manhole down to the outfall's
        i = inputs.parent[element]
        while i != outfall:
            path.append(i)
            i = inputs.parent[i]
        into_outfall = path[-1] if path else element
        for sibling in inputs.children[outfall]:
            if sibling == into_outfall:
                break
            self.frozen.append((self.sewer_parent, _frozen_as_designed(refused.records[sibling])))
        for i in reversed(path):
            self.frozen.append((inputs.ids[inputs.parent[i]],
                                _frozen_as_designed(refused.records[i])))
            self.sewer_parent = inputs.ids[i]

    def run(self, sewer_inputs):
        library = self.library
        library.zev_initialize()
        try:
            library.zev_setSystemParam(ctypes.byref(self.system))
            for parent_id, record in self.frozen:
                library.zev_addManholeSewer(parent_id, ctypes.byref(_copy(record)))
            sewer = _without_catchment(sewer_inputs, self.design_flow)
            library.zev_addManholeSewer(self.sewer_parent, ctypes.byref(sewer))
            refused_by, code = None, 0
            for export in _ANALYSES[:3]:
                code = getattr(library, export)()
                if code != 0:
                    refused_by = export
                    break
            library.zev_calcExcavaton()
            after = ManholeSewer()
            library.zev_getManholeSewer(sewer.id, ctypes.byref(after))
        finally:
            library.zev_finialize()
        return _ProbeOutcome(refused_by, code if refused_by else 0, after)


# ---- the changes ----------------------------------------------------------------------------

def changed_record(inputs, change):
    """The input record of the changed sewer alone."""
    r = _copy(inputs)
    if change.kind == DROP:
        r.upInvert = round_to_decimals(r.upInvert + change.drop_ft, ELEVATION_DECIMALS)
    elif change.kind == SLOPE:
        r.slope = change.slope
    else:
        r.givenRise = change.rise_in
        r.givenSpan = change.span_in
    return r


def _apply_change(inputs, element, change):
    """The change made on the inputs; the lines upstream of a drop raised alike."""
    changed = [element] if change.kind != DROP else inputs.upstream_of(element)
    for i in changed:
        inputs.records[i] = changed_record(inputs.records[i], change)


class _Candidates:
    """The candidates for one refused sewer, each kind in order of growing magnitude."""

    def __init__(self, inputs, refused, element, designed, min_cover):
        self.inputs, self.refused, self.element = inputs, refused, element
        self.designed = designed  # the sewer in the probe before any change
        self.min_cover = min_cover
        self.slope = inputs.records[element].slope
        self.element_id = inputs.ids[element]

    def all(self):
        """(the candidates, what stands in the way where no kind gives one)."""
        kinds = KINDS_FOR_CODE.get(self.refused.code, ())
        found, obstacles = [], []
        for kind in kinds:
            before = len(found)
            found.extend({DROP: self.drops, SLOPE: self.slopes, SIZE: self.sizes}[kind]())
            if len(found) == before:
                obstacles.append(self.obstacle(kind))
        if not kinds:
            return found, ("no drop, slope or size changes what the library refuses here; the"
                           " input itself must change")
        return found, "; ".join(obstacles)

    def drop_room(self):
        """ft the sewer and everything upstream of it can be raised before a cover falls below
        the minimum; covers come from the refused run's excavation."""
        if self.refused.refused_by != _BACKWATER:
            return 0.0
        records = self.refused.records
        return min(_smaller_cover(records[i]) - self.min_cover
                   for i in self.inputs.upstream_of(self.element))

    def drops(self):
        room = self.drop_room()
        out = []
        for k in range(1, DROP_TRIALS + 1):
            drop = k * DROP_STEP_FT
            if drop > room:
                break
            out.append(DesignChange(DROP, self.element_id, drop_ft=drop))
        return out

    def slopes(self):
        s = self.slope
        if not s > PRESENCE_THRESHOLD:
            return []
        sides = (1, -1) if self.refused.code in STEEPER_FIRST else (-1, 1)
        out = []
        for k in range(1, SLOPE_TRIALS + 1):
            for side in sides:
                trial = round_to_decimals(s * (1 + side * k * SLOPE_STEP_SHARE), SLOPE_DECIMALS)
                if trial != s and self.slope_allowed(trial):
                    out.append(DesignChange(SLOPE, self.element_id, slope=trial))
        return out

    def slope_allowed(self, trial):
        """A flatter sewer raises its lower end and must keep the cover there; a steeper one
        lowers it and must not enter the manhole below the invert of the sewer leaving it."""
        s, d = self.slope, self.designed
        rise = d.length * (s - trial)  # ft the lower end moves up
        if trial < s:
            return trial > PRESENCE_THRESHOLD and d.downCover - rise >= self.min_cover
        p = self.inputs.parent[self.element]
        if p == self.inputs.outfall or self.refused.refused_by != _BACKWATER:
            return True
        return d.upInvert - d.length * trial >= self.refused.records[p].upInvert

    def sizes(self):
        rise, span = self.designed.rise, self.designed.span
        out = []
        for _ in range(SIZE_TRIALS):
            if not rise > PRESENCE_THRESHOLD:
                break
            following = next_standard_size(rise)
            span = following if span == rise else span
            rise = following
            out.append(DesignChange(SIZE, self.element_id, rise_in=rise, span_in=span))
        return out

    def obstacle(self, kind):
        if kind == DROP:
            return (f"no drop: the sewer or one upstream of it would keep less than the"
                    f" {self.min_cover:.1f} ft minimum cover")
        if kind == SLOPE:
            return "no other slope within the cover and the inverts of the manhole below"
        return "no larger size"


def _effect(change, before, after, inputs, element, refused):
    raised, least = 0, 0.0
    if change.kind == DROP:
        upstream = inputs.upstream_of(element)[1:]
        raised = len(upstream)
        least = math.inf
        for i in upstream:
            least = min(least, _smaller_cover(refused.records[i]) - change.drop_ft)
    return ChangeEffect((before.upCover, after.upCover), (before.downCover, after.downCover),
                        (before.excavationVolume, after.excavationVolume), raised, least)


def describe_change(inputs, element, change):
    """The change in words, with the figures before and after it (ft, ft/ft, in)."""
    r = inputs.records[element]
    level = "crown" if r.invertGiven == 0 else "invert"
    if change.kind == DROP:
        return (f"a drop of {change.drop_ft:.2f} ft into {inputs.name(inputs.parent[element])}:"
                f" upper {level} {r.upInvert:.2f} -> {changed_record(r, change).upInvert:.2f} ft")
    if change.kind == SLOPE:
        way = "flatter" if change.slope < r.slope else "steeper"
        return (f"lay it {way}: slope {r.slope:.5g} -> {change.slope:.5g} ft/ft, upper {level}"
                " kept")
    if r.shape == BOX:
        return f"the next standard size: {change.rise_in:.0f} x {change.span_in:.0f} in box given"
    return f"the next standard size: {change.rise_in:.0f} in given"


# ---- why the library refused ----------------------------------------------------------------

def _manhole_step_reason(inputs, attempt, i):
    r = attempt.records[i]
    p = inputs.parent[i]
    receiving = attempt.records[p]
    # None at the outfall, whose energy grade the sewer's own step has already raised.
    losses = 0.0 if p == inputs.outfall else r.lossHead + r.junctionHead
    hgl, egl = receiving.upHgl + losses, receiving.upEgl + losses
    source, into = inputs.name(i), inputs.name(p)
    if egl > r.downEgl:
        outflow = _velocity_of_head(receiving.upEgl - receiving.upHgl)
        outlet = _velocity_of_head(r.downEgl - r.downHgl)
        return (f"the sewer from {source} arrives {egl - r.downEgl:.2f} ft below the energy"
                f" grade in {into} ({egl:.2f} ft with the manhole losses), whose outflow runs at"
                f" {outflow:.1f} ft/s: held at the water level there ({r.downHgl:.2f} ft), its"
                f" own flow of {r.designFlow:.2f} cfs runs at {outlet:.1f} ft/s and carries"
                f" energy to {r.downEgl:.2f} ft")
    return (f"the water in {into} stands at {hgl:.2f} ft, above the energy grade of"
            f" {r.downEgl:.2f} ft that the free outlet of the sewer from {source} carries; no"
            " single depth at its outlet has both")


def _subcritical_reason(name, r):
    critical_energy = (r.upInvert + r.criticalState.depth / INCHES_PER_FOOT
                       + _velocity_head(r.criticalState.velocity))
    return (f"the flow in the sewer from {name} is so near critical (Froude number"
            f" {r.normalState.froude:.2f} at its normal depth of {r.normalState.depth:.1f} in,"
            f" critical depth {r.criticalState.depth:.1f} in) that critical flow at its upper end"
            f" already carries energy to {critical_energy:.2f} ft, more than arrives from"
            f" downstream ({r.downEgl:.2f} ft at its outlet) with the friction along it: the"
            " water surface upstream would lie below critical depth")


def _sizing_reason(code, name, r):
    if code == _codes.ZEV_DESIGN_FLOW_WITHOUT_INTENSITY:
        return (f"the design flow given for the sewer from {name} ({r.givenDesignFlow:.2f} cfs)"
                " implies no rainfall intensity over the area that drains to it")
    if code == _codes.ZEV_SIZE_ABSENT:
        if r.designFlow < PRESENCE_THRESHOLD:
            return (f"no flow reaches the sewer from {name}: no catchment drains to it or to"
                    " anything upstream of it, and no design flow is given")
        return (f"no size carries {r.designFlow:.2f} cfs in the sewer from {name} at a slope of"
                f" {r.slope:.4f} with Manning n {r.manningN:.3f}")
    depth = "critical" if r.criticalState.depth < PRESENCE_THRESHOLD else "normal"
    return (f"no {depth} depth of {r.designFlow:.2f} cfs is found in the {r.rise:.0f} in sewer"
            f" from {name} at a slope of {r.slope:.4f}")


def refusal_reason(inputs, attempt):
    """Why the library refused, in one sentence with the figures of the refused run."""
    if attempt.stopped_at is None:
        return "the library gave no element at which it stopped"
    i = attempt.stopped_at
    r, name, code = attempt.records[i], inputs.name(i), attempt.code
    if code == _codes.ZEV_LOCAL_FLOW_WITHOUT_INTENSITY:
        return (f"the local flow given for {name} ({r.givenLocalFlow:.2f} cfs) comes from a"
                " catchment whose equivalent runoff area caFactor1 x caFactor2 is"
                f" {r.caFactor1 * r.caFactor2:.3f}")
    if code in (_codes.ZEV_DESIGN_FLOW_WITHOUT_INTENSITY, _codes.ZEV_SIZE_ABSENT,
                _codes.ZEV_OPEN_CHANNEL_DEPTH_ABSENT):
        return _sizing_reason(code, name, r)
    if code == _codes.ZEV_OPEN_CHANNEL_WITHOUT_FROUDE:
        state = r.capacityState
        capacity = state.velocity * state.area / SQUARE_INCHES_PER_SQUARE_FOOT
        return (f"the sewer from {name} flows full at its design flow ({r.designFlow:.2f} cfs"
                f" against a capacity of {capacity:.2f} cfs), yet the water below it stands under"
                " its crown, so an open-channel part remains that has no normal depth to follow")
    if code == _codes.ZEV_INCONSISTENT_OUTLET_GRADES:
        return _manhole_step_reason(inputs, attempt, i)
    if code == _codes.ZEV_SUBCRITICAL_PROFILE_FAILED:
        return _subcritical_reason(name, r)
    if code == _codes.ZEV_SUPERCRITICAL_STEP_FAILED:
        return (f"the profile of the steep sewer from {name} (Froude number"
                f" {r.normalState.froude:.2f} at normal depth), stepped down from critical depth"
                " at its upper end, found no depth within one step")
    return ""


# ---- the session ----------------------------------------------------------------------------

class Suggestions:
    """What the assistant found: `suggestions` (zev.assistant.Suggestion, in the order the
    refusals were met), whether the revised inputs design without a refusal (`completes`), the
    revised project (revised_project(), write_project()) and the work it took (design_runs of
    the whole network, probe_runs of probe networks, seconds)."""

    def __init__(self, suggestions, completes, revised, original, network, design_runs,
                 probe_runs, seconds):
        self.suggestions = suggestions
        self.completes = completes
        self.design_runs, self.probe_runs, self.seconds = design_runs, probe_runs, seconds
        self._revised, self._original = revised, original
        self._project = network.to_project()
        self._source = network._source

    @property
    def changes(self):
        """{element id: {input field: new value}} of every element the changes touch."""
        changed = {}
        for element_id, before, after in zip(self._original.ids, self._original.records,
                                             self._revised.records):
            old = record_to_dict(before, ELEMENT_INPUT_FIELDS)
            new = record_to_dict(after, ELEMENT_INPUT_FIELDS)
            fields = {name: new[name] for name in ELEMENT_INPUT_FIELDS if new[name] != old[name]}
            if fields:
                changed[element_id] = fields
        return changed

    def revised_project(self):
        """The project with the changes and nothing else different: the project file as it was
        read, every key and value as it was, but the changed input fields of the changed
        elements. Elements that came from a CSV file are written into the project itself."""
        changes = self.changes
        if self._source is None:
            project = copy.deepcopy(self._project)
        else:
            project = _project.read_json(self._source)
            if not isinstance(project.get("elements"), list):
                project.pop("elementsCsv", None)
                project["elements"] = [self._entry(i) for i in range(len(self._revised.ids))]
                return project
        for entry in project["elements"]:
            element_id = entry.get("id")
            if element_id.__class__ is int and element_id in changes:
                entry.update(changes[element_id])
        return project

    def _entry(self, i):
        """An element of a project that listed its elements in a CSV file: its id, its place in
        the tree and every input field that is not zero."""
        revised = self._revised
        entry = {"id": revised.ids[i]}
        if revised.parent[i] is not None:
            entry["parent"] = revised.ids[revised.parent[i]]
        values = record_to_dict(revised.records[i], ELEMENT_INPUT_FIELDS)
        entry.update((k, v) for k, v in values.items() if k != "id" and v != 0)
        return entry

    def write_project(self, path):
        """Writes revised_project() to `path`; refuses to write over the project file. When the
        design does not complete, the project holds the changes found before the assistant
        stopped."""
        if self._source is not None and os.path.exists(path) and os.path.samefile(
                path, self._source):
            raise InputError(f"{shown(os.fspath(path))} is the project file itself; write the"
                             " revised project to another file")
        _project.write_json(path, self.revised_project())

    def __str__(self):
        """The session as `zev design --suggest` prints it."""
        if not self.suggestions and self.completes:
            return "The design completes as it is; the assistant has nothing to suggest.\n"
        changes = sum(s.change is not None for s in self.suggestions)
        lines = [f"Design assistant: {len(self.suggestions)} refusal"
                 f"{'' if len(self.suggestions) == 1 else 's'} met, {changes} change"
                 f"{'' if changes == 1 else 's'} proposed.", ""]
        for n, s in enumerate(self.suggestions, start=1):
            lines.append(_wrapped(f"{n}. ", f"{s.name} (id {s.element}),"
                                  f" {ANALYSIS_NAMES[s.analysis]} refused it with result code"
                                  f" {s.code}: {s.meaning}"))
            lines.append(_wrapped("   Why: ", s.reason + "."))
            if s.change is not None:
                lines.append(_wrapped("   Change: ", s.change_text + "."))
                lines.append(_wrapped("   Effect: ", f"{s.effect}."))
            else:
                lines.append(_wrapped("   No change helps: ", s.no_change + "."))
            lines.append("")
        outcome = ("With these changes the design completes" if self.completes else
                   "The design still stops; the refusal above needs the engineer")
        runs = f"{self.design_runs} design run{'' if self.design_runs == 1 else 's'}"
        lines.append(_wrapped("", f"{outcome} ({runs} of the whole network and"
                                  f" {self.probe_runs} of probe networks, {self.seconds:.2f} s)."))
        return "\n".join(lines) + "\n"

    def __repr__(self):
        state = "completes" if self.completes else "still stops"
        return f"<zev.Suggestions, {len(self.suggestions)} refusals, {state}>"


def _wrapped(lead, text):
    return textwrap.fill(text, _SESSION_WIDTH, initial_indent=lead,
                         subsequent_indent=" " * len(lead), break_long_words=False,
                         break_on_hyphens=False)


def suggest(network, inputs, min_cover):
    """The assistant's session on `inputs` (an Inputs of the network's design-storm inputs)."""
    library = network.library
    start = time.perf_counter()
    original, revised = inputs, inputs.copy()
    last = _attempt_design(library, revised)
    design_runs, probe_runs = 1, 0
    suggestions = []
    for _ in range(2 * len(inputs.ids) + 10):  # each round gets past a sewer or gives up
        if last.refused_by is None or last.stopped_at is None:
            break
        refused, element = last, last.stopped_at
        reason = refusal_reason(revised, refused)
        probe = _Probe(library, revised, refused, element)
        sewer_inputs = revised.records[element]
        before = probe.run(sewer_inputs)
        probe_runs += 1
        candidates, no_change = _Candidates(revised, refused, element, before.sewer,
                                            min_cover).all()
        accepted = None
        whole_network_trials = 0
        for change in candidates:
            trial = probe.run(changed_record(sewer_inputs, change))
            probe_runs += 1
            if trial.refused_by is not None:
                continue
            changed = revised.copy()
            _apply_change(changed, element, change)
            following = _attempt_design(library, changed)
            design_runs += 1
            if following.refused_by is not None and _same_refusal(following, refused):
                whole_network_trials += 1
                if whole_network_trials == WHOLE_NETWORK_TRIALS_PER_SEWER:
                    break
                continue
            accepted = (change, describe_change(revised, element, change),
                        _effect(change, before.sewer, trial.sewer, revised, element, refused))
            revised, last = changed, following
            break
        if accepted is None and whole_network_trials > 0:
            no_change = ("the changes that get the sewer through alone alter the flows below it"
                         " so that the whole network refuses it again")
        change, text, effect = accepted or (None, "", None)
        suggestions.append(Suggestion(
            inputs.ids[element], revised.name(element), refused.refused_by, refused.code,
            reason, change, text, "" if accepted else no_change, effect))
        if accepted is None:
            break
    return Suggestions(suggestions, last.refused_by is None, revised, original, network,
                       design_runs, probe_runs, time.perf_counter() - start)
