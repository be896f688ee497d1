"""Design storm and check storms: one sizing, the grade lines of several storms.

A project may list its storms (``"storms"``), each with a name, a return period (years), its own
intensity relation (the formula's coefficients or the seven-point table, as "system" gives them
otherwise) and optionally its own tailwater (ft); ``"designStorm"`` names the one that sizes the
network. The others check the design: each runs on the network as designed, every size given as
the designed size and every invert as the designed invert, so that its flows route through the
same sewers and its grade lines show how high the water rises below the rims.

An element may give its hydrologic soil group ("A" to "D") and its imperviousness (percent) in
place of caFactor1; its runoff coefficient then follows each storm's return period through the
library's relation (zev_runoffCoeff). Such an element needs storms, and giving caFactor1 too is
refused.

  with zev.Network.from_project("subdivision-storms.json") as net:
      net.design()                          # sized for the design storm
      for name, storm in net.check_storms().items():
          storm.flooded                     # ids of the manholes whose water reaches the rim
          storm.freeboard[4]                # ft of ground above the water at element 4

Units: feet for elevations, grades and freeboard, cfs for flows.
"""

import dataclasses
import math
from typing import Optional

from . import formulas as _formulas
from .errors import ZevError
from .input_error import InputError, InputTypeError, excerpt, shown
from .records import ManholeSewer, SystemParam
from .results_table import INCHES_PER_FOOT

__all__ = ["Storm", "StormResult", "INTENSITY_FIELDS", "SOIL_FIELDS"]

# The fields of the intensity relation, which the storms give when a project has them.
INTENSITY_FIELDS = ("useIdfTable", "idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent",
                    "idfTable")
_FORMULA_FIELDS = INTENSITY_FIELDS[1:5]
SOIL_FIELDS = ("soilGroup", "imperviousness")  # an element's catchment by its soil
_SOIL_GROUPS = ("A", "B", "C", "D")
_INTENSITY_POINTS = 7
# More than this many storms is not a design: a design storm and a few check storms.
MOST_STORMS = 20
_STORM_KEYS = ("name", "returnPeriod") + INTENSITY_FIELDS + ("tailwaterElev",)
_INT32 = (-2**31, 2**31 - 1)


def _quoted(text):
    """A name as the messages quote it: in double quotes, short and escaped."""
    text = str(text)
    return '"' + shown(text if len(text) <= 40 else text[:37] + "...") + '"'


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


@dataclasses.dataclass(frozen=True)
class Storm:
    """A storm: its name, return period (years) and intensity relation, the formula
    i = idf_coeff1 / (idf_coeff2 * (t + idf_time_offset)) ** idf_exponent (in/hr, t in minutes)
    or, with use_idf_table, the seven intensities (in/hr) at 5, 10, 20, 30, 40, 60 and 120 min;
    tailwater_elev (ft) in place of the parameter block's, when given."""

    name: str
    return_period: int
    use_idf_table: int = 0
    idf_coeff1: float = 0.0
    idf_coeff2: float = 0.0
    idf_time_offset: float = 0.0
    idf_exponent: float = 0.0
    idf_table: tuple = (0.0,) * _INTENSITY_POINTS
    tailwater_elev: Optional[float] = None

    @classmethod
    def from_mapping(cls, value, where="storm"):
        """A storm from its project-file entry; InputError, naming `where`, for what the zev
        command refuses."""
        return cls(**_StormReader(value, where).fields())

    def to_mapping(self):
        """The storm as a project-file entry."""
        entry = {"name": self.name, "returnPeriod": self.return_period,
                 "useIdfTable": self.use_idf_table}
        if self.use_idf_table:
            entry["idfTable"] = list(self.idf_table)
        else:
            entry.update(idfCoeff1=self.idf_coeff1, idfCoeff2=self.idf_coeff2,
                         idfTimeOffset=self.idf_time_offset, idfExponent=self.idf_exponent)
        if self.tailwater_elev is not None:
            entry["tailwaterElev"] = self.tailwater_elev
        return entry

    def system(self, base):
        """The parameter block `base` (a SystemParam) as this storm sees it: its intensity
        relation and, when it gives one, its tailwater."""
        system = SystemParam.from_buffer_copy(base)
        system.useIdfTable = self.use_idf_table
        system.idfCoeff1 = self.idf_coeff1
        system.idfCoeff2 = self.idf_coeff2
        system.idfTimeOffset = self.idf_time_offset
        system.idfExponent = self.idf_exponent
        system.idfTable[:] = self.idf_table
        if self.tailwater_elev is not None:
            system.tailwaterElev = self.tailwater_elev
        return system

    def runoff_coefficient(self, soil, library=None):
        """caFactor1 of a catchment given by its soil, (group, impervious percent), for this
        storm's return period, through the library's relation."""
        group, percent = soil
        return _formulas.runoff_coeff(soil_group=group, return_period=self.return_period,
                                      impervious_percent=percent, library=library)


class _StormReader:
    """Reads one storm's project-file entry as the zev command does, with its messages."""

    def __init__(self, value, where):
        self.value, self.where = value, where

    def fail(self, what):
        raise InputError(f"{self.where}: {what}")

    def fields(self):
        value = self.value
        if not isinstance(value, dict):
            self.fail('a storm must be a JSON object with "name", "returnPeriod" and its'
                      " intensity relation")
        fields = {}
        for key, v in value.items():
            if key == "name":
                if not isinstance(v, str) or not v:
                    self.fail('"name" must be text')
                fields["name"] = v
            elif key == "returnPeriod":
                years = self.whole(v, key)
                if years <= 0:
                    self.fail(f'"returnPeriod" must be a number of years above 0 (got {years})')
                fields["return_period"] = years
            elif key == "useIdfTable":
                fields["use_idf_table"] = self.whole(v, key)
            elif key == "idfTable":
                if not isinstance(v, list) or len(v) != _INTENSITY_POINTS:
                    self.fail('"idfTable" must be an array of exactly 7 intensities (in/hr at 5,'
                              " 10, 20, 30, 40, 60 and 120 min)")
                fields["idf_table"] = tuple(self.number(x, f"idfTable[{k}]")
                                            for k, x in enumerate(v))
            elif key in _STORM_KEYS:
                fields[_snake(key)] = self.number(v, key)
            else:
                self.fail(f"unknown key {_quoted(key)}: a storm gives name, returnPeriod,"
                          " useIdfTable, idfCoeff1, idfCoeff2, idfTimeOffset, idfExponent,"
                          " idfTable and tailwaterElev")
        if "name" not in fields:
            self.fail('no "name"')
        if "returnPeriod" not in value:
            self.fail('no "returnPeriod" (years)')
        if fields.get("use_idf_table", 0) != 0:
            if "idfTable" not in value:
                self.fail('no "idfTable" (useIdfTable is nonzero)')
        else:
            for key in _FORMULA_FIELDS:
                if key not in value:
                    self.fail(f'no "{key}" (the intensity formula)')
        return fields

    def whole(self, v, key):
        if v.__class__ is not int or not _INT32[0] <= v <= _INT32[1]:
            self.fail(f'"{key}" must be a whole number (got {excerpt(v)})')
        return v

    def number(self, v, key):
        if not _is_number(v) or not math.isfinite(v):
            self.fail(f'"{key}" must be a finite number (got {excerpt(v)})')
        return float(v)


def _snake(key):
    return "".join("_" + c.lower() if c.isupper() else c for c in key)


def read_storms(value, design_storm, where):
    """The storms of a project's "storms" array as Storm objects, in the order given, and the
    name of the design storm (the one storm when there is one and `design_storm` is None)."""
    if not isinstance(value, list) or not value:
        raise InputError(f'{where}: "storms" must be an array of one or more storms')
    if len(value) > MOST_STORMS:
        raise InputError(f'{where}: "storms" holds {len(value)} storms; at most {MOST_STORMS}')
    storms, names = [], set()
    for index, entry in enumerate(value, start=1):
        storm = Storm.from_mapping(entry, f'{where}: "storms" entry {index}')
        if storm.name in names:
            raise InputError(f"{where}: two storms are named {_quoted(storm.name)}")
        names.add(storm.name)
        storms.append(storm)
    if design_storm is None:
        if len(storms) > 1:
            raise InputError(f'{where}: several storms and no "designStorm": name the one that'
                             " sizes the network")
        return storms, storms[0].name
    if not isinstance(design_storm, str):
        raise InputError(f'{where}: "designStorm" must be text naming one of the storms')
    if design_storm not in names:
        raise InputError(f'{where}: "designStorm" names {_quoted(design_storm)}, which is not'
                         " among the storms")
    return storms, design_storm


# ---- project files --------------------------------------------------------------------------

def check_project_storms(project, where):
    """Refuses, as the zev command does, the storms of a project dict and what goes with them:
    "designStorm" without storms, an intensity relation in "system" beside the storms, and
    elements given by their soil without storms."""
    if "storms" in project:
        read_storms(project["storms"], project.get("designStorm"), where)
        system = project.get("system")
        if isinstance(system, dict):
            for key in INTENSITY_FIELDS:
                if key in system:
                    raise InputError(f'{where}: "system": "{key}" with "storms": the storms give'
                                     ' the intensity relations; leave it out of "system"')
    elif "designStorm" in project:
        raise InputError(f'{where}: "designStorm" without "storms"')


def check_element_soil(element, label, with_storms):
    """The soil (group, impervious percent) of an element's fields, None when it gives none;
    refused as the zev command refuses it: both fields or neither, a soil group A to D, a
    percentage from 0 to 100, not beside caFactor1, and only with storms."""
    soil = soil_of(element, label)
    if soil is None:
        return None
    if element.get("caFactor1") is not None:
        raise soil_with_coefficient(label)
    if not with_storms:
        raise soil_without_storms(label)
    return soil


def soil_with_coefficient(label):
    """The refusal of an element that gives both its runoff coefficient and its soil."""
    return InputError(f'{label}: both "caFactor1" and "soilGroup" with "imperviousness": give'
                      " the runoff coefficient or the soil it follows from, not both")


def soil_without_storms(label):
    """The refusal of an element given by its soil in a project without storms."""
    return InputError(f"{label}: gives its soil group and imperviousness, whose runoff"
                      " coefficient follows a storm's return period: give the project"
                      ' "storms", or caFactor1')


def soil_of(element, label):
    """(soil group, impervious percent) of an element's fields, None when it gives neither."""
    group, percent = element.get("soilGroup"), element.get("imperviousness")
    if group is None and percent is None:
        return None
    if group is None or percent is None:
        given, missing = ("soilGroup", "imperviousness") if percent is None else \
            ("imperviousness", "soilGroup")
        raise InputError(f'{label}: "{given}" without "{missing}": a catchment given by its'
                         " soil needs both")
    if not isinstance(group, str):
        raise InputTypeError(f'{label}: "soilGroup" must be text, A, B, C or D'
                             f" (got {excerpt(group)})")
    if group not in _SOIL_GROUPS:
        raise InputError(f'{label}: "soilGroup" must be the hydrologic soil group A, B, C or D'
                         f" (got {_quoted(group)})")
    if not _is_number(percent) or not math.isfinite(percent):
        raise InputError(f'{label}: "imperviousness" must be a finite number'
                         f" (got {excerpt(percent)})")
    if not 0 <= percent <= 100:
        raise InputError(f'{label}: "imperviousness" must be a percentage from 0 to 100'
                         f" (got {percent:g})")
    return group, float(percent)


# ---- results --------------------------------------------------------------------------------

def freeboard_ft(element):
    """ft of ground above the water in the manhole at the upper end of the element's sewer;
    negative when the water stands above the rim."""
    return element.ground_elev - element.up_hgl


def surcharges(element):
    """Whether the water stands above the crown at either end of the element's sewer."""
    crown = element.rise / INCHES_PER_FOOT
    lower_invert = element.up_invert - element.length * element.slope
    return element.up_hgl > element.up_invert + crown or element.down_hgl > lower_invert + crown


def floods(element):
    """Whether the water in the manhole at the upper end of the sewer reaches the rim."""
    return element.up_hgl >= element.ground_elev


@dataclasses.dataclass(repr=False)
class StormResult:
    """One check storm's run on the network as designed.

    `elements` holds every element's record (zev.Element, in project order) and `system` the
    parameter block after the run; `error` is the ZevError that stopped the run, if one did (the
    records then hold what the analyses reached).
    """

    storm: Storm
    system: object
    elements: list
    parents: dict
    plan: dict
    error: Optional[ZevError] = None

    @property
    def name(self):
        return self.storm.name

    @property
    def return_period(self):
        """Years."""
        return self.storm.return_period

    def _sewers(self):
        return (e for e in self.elements if self.parents[e.id] is not None)

    @property
    def freeboard(self):
        """{element id: ft of ground above the water in the manhole at the sewer's upper end}."""
        return {e.id: freeboard_ft(e) for e in self._sewers()}

    @property
    def surcharged(self):
        """Ids of the elements whose sewers run with the water above the crown at an end."""
        return [e.id for e in self._sewers() if surcharges(e)]

    @property
    def flooded(self):
        """Ids of the elements whose manhole holds water up to the rim or above it."""
        return [e.id for e in self._sewers() if floods(e)]

    def __repr__(self):
        outcome = (f"refused: {self.error}" if self.error else
                   f"{len(self.flooded)} manholes flooded, {len(self.surcharged)} sewers"
                   " surcharged")
        return f"<zev.StormResult {self.name} ({self.return_period}-year): {outcome}>"

    def to_document(self):
        """The run as the zev command's --json writes it in "checkStorms"."""
        elements = []
        for element in self.elements:
            parent = self.parents[element.id]
            values = {} if parent is None else {"parent": parent}
            values.update(self.plan.get(element.id) or {})
            values.update(element.to_dict())
            elements.append(values)
        return {"name": self.name, "returnPeriod": self.return_period,
                "system": self.system.to_dict(), "elements": elements}


def frozen_at_design(record, designed):
    """The input record of a sewer with `designed`'s size and invert given, so that a later storm
    routes its own flows through the same sewer."""
    frozen = ManholeSewer.from_buffer_copy(record)
    frozen.givenRise = designed.rise
    frozen.givenSpan = designed.span
    frozen.upInvert = designed.up_invert
    frozen.invertGiven = 1
    return frozen


# ---- the command's text and --json of the storms --------------------------------------------

_CELL = 9  # characters of a number's column


def storm_heading(storm, design):
    """"10-year (10-year return period), design storm"."""
    role = "design storm" if design else "check storm"
    return f"{shown(storm.name)} ({storm.return_period}-year return period), {role}"


def storms_text(net, checks):
    """What `zev design` prints after the design table of a project with storms: the design
    storm, the runoff coefficient each storm gave the elements given by their soil, and each
    check storm's flows, grades (ft), freeboard (ft), surcharged sewers and flooded manholes."""
    if not net.storms:
        return ""
    tags = {i: net.name(i) or str(i) for i in net.ids}
    width = max([4] + [len(tag) for tag in tags.values()]) + 2
    parts = [f"\nDesign storm: {storm_heading(net.storms[0], True)}\n",
             _runoff_coefficient_table(net, tags, width)]
    parts += [_check_storm_table(result, tags, width) for result in checks.values()]
    return "".join(parts)


def _runoff_coefficient_table(net, tags, width):
    soils = {i: soil for i in net.ids if (soil := net._soil.get(i)) is not None}
    if not soils:
        return ""
    lines = ["", "Runoff coefficients of the elements given by soil group and imperviousness"
                 " (caFactor1, with the return-period correction it holds):",
             f"{'element':>{width}}{'soil':>6}{'imperv %':>10}"
             + "".join(f"{shown(storm.name):>18}" for storm in net.storms)]
    for element_id, (group, percent) in soils.items():
        row = f"{tags[element_id]:>{width}}{group:>6}{percent:>10.1f}"
        for storm in net.storms:
            given = dict(soil_group=group, return_period=storm.return_period,
                         impervious_percent=percent, library=net.library)
            cell = (f"{_formulas.runoff_coeff(**given):.3f}"
                    f" ({_formulas.runoff_coeff_corr(**given):+.3f})")
            row += f"{cell:>18}"
        lines.append(row)
    return "\n".join(lines) + "\n"


def _check_storm_table(result, tags, width):
    lines = ["", f"Check storm {storm_heading(result.storm, False)}: the network as designed,"
                 f" tailwater {result.system.tailwater_elev:.2f} ft"]
    if result.error is not None:
        return "\n".join(lines + [str(result.error)]) + "\n"
    heading = (f"{'from':>{width}}{'to':>{width}}"
               + "".join(f"{name:>{_CELL}}" for name in
                         ("flow", "HGL up", "HGL dn", "EGL up", "EGL dn", "rim"))
               + f"{'freeboard':>{_CELL + 1}}{'surcharged':>{_CELL + 2}}")
    units = (f"{'':>{2 * width}}{'cfs':>{_CELL}}" + f"{'ft':>{_CELL}}" * 5
             + f"{'ft':>{_CELL + 1}}")
    lines += [heading, units, "-" * len(heading)]
    flooded = []
    for e in result.elements:
        parent = result.parents[e.id]
        if parent is None:
            continue
        lines.append(f"{tags[e.id]:>{width}}{tags[parent]:>{width}}"
                     + "".join(f"{v:>{_CELL}.2f}" for v in (e.design_flow, e.up_hgl, e.down_hgl,
                                                              e.up_egl, e.down_egl, e.ground_elev))
                     + f"{freeboard_ft(e):>{_CELL + 1}.2f}"
                     + f"{'yes' if surcharges(e) else '':>{_CELL + 2}}")
        if floods(e):
            flooded.append(f"{tags[e.id]} (water at {e.up_hgl:.2f} ft, rim {e.ground_elev:.2f} ft)")
    surcharged = [tags[i] for i in result.surcharged]
    lines.append(f"Sewers that surcharge: {', '.join(surcharged) or 'none'}")
    lines.append(f"Manholes whose water reaches the rim: {'; '.join(flooded) or 'none'}")
    return "\n".join(lines) + "\n"


def results_document(net, checks):
    """The design's results document (Network.results_document()) with the check storms, as the
    command's --json writes a project with storms."""
    document = net.results_document()
    if net.storms:
        document["designStorm"] = net.storms[0].name
        document["checkStorms"] = [result.to_document() for result in checks.values()]
    return document
