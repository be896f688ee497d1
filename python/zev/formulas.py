"""The library's stand-alone formulas as Python functions with keyword arguments.

Every function calls the export of the same meaning once, with its arguments in the export's
order; the library's own guards apply (a refused input gives 0 or the zero FlowState). The
arguments are keyword-only: the exports' orders differ from one formula to the next (the
duration is the second argument of the intensity formula, the velocity the second of the
friction slope), and a swapped pair of floats would give a plausible but wrong number.

Each function takes an optional `library` (a zev.Library); without it the default library is
used (zev.default_library()).

Units:
  rise, span, depth, hydraulic radius, top width, sizes ... inches
  flow area ............................................... square inches
  lengths ................................................. feet
  slopes .................................................. ft/ft
  flow .................................................... cfs
  velocity ................................................ ft/s
  times, durations ........................................ minutes
  rainfall intensity ...................................... in/hr
  imperviousness, percentages ............................. percent (0 to 100)
"""

import enum

from .flow_state import FlowState
from .input_error import InputError, excerpt
from .library import default_library
from .records import as_int32

__all__ = [
    "Shape", "FlowState",
    "flow_area", "wetted_perimeter", "flow_top_width",
    "manning_velocity", "friction_slope", "froude_number", "manning_diameter",
    "pressurized_diameter",
    "pressurized_flow", "manning_full_flow", "normal_depth", "critical_depth",
    "calc_intensity", "calc_intensity_table", "linterp",
    "runoff_coeff", "runoff_coeff_corr",
    "calc_rational_flow", "calc_conv_coeff", "calc_tp", "calc_tc", "calc_regional_tc",
    "calc_min_tc", "flow_travel_time", "initial_flow_time", "calc_channel_len",
    "calc_overland_len",
]


class Shape(enum.IntEnum):
    """Section code of a conduit: 1 is a box (rise x span), any other value a circle."""

    CIRCULAR = 0
    BOX = 1


def _shape(shape):
    return as_int32(shape, "shape")


def _lib(library):
    return library if library is not None else default_library()


# ---- section geometry --------------------------------------------------------------------------

def flow_area(*, shape, rise, span, depth, library=None):
    """Flow area (sq in) at `depth` (in) in a box or circle of `rise` and `span` (in)."""
    return _lib(library).zev_flowArea(_shape(shape), rise, span, depth)


def wetted_perimeter(*, shape, rise, span, depth, library=None):
    """Wetted perimeter (in) at `depth` (in); a full box counts its roof."""
    return _lib(library).zev_wettedPeriteter(_shape(shape), rise, span, depth)


def flow_top_width(*, shape, rise, span, depth, library=None):
    """Width of the free surface (in) at `depth` (in); 0 above the rise."""
    return _lib(library).zev_flowTopWidth(_shape(shape), rise, span, depth)


# ---- uniform flow and required size ------------------------------------------------------------

def manning_velocity(*, manning_n, hydraulic_radius, slope, library=None):
    """Manning velocity (ft/s) for a hydraulic radius in inches and a slope in ft/ft."""
    return _lib(library).zev_manningVelocity(manning_n, hydraulic_radius, slope)


def friction_slope(*, manning_n, velocity, hydraulic_radius, library=None):
    """Friction slope (ft/ft) of a velocity (ft/s) at a hydraulic radius (in)."""
    return _lib(library).zev_frictionSlope(manning_n, velocity, hydraulic_radius)


def froude_number(*, flow, top_width, area, library=None):
    """Froude number of a flow (cfs) with a top width (in) and a flow area (sq in)."""
    return _lib(library).zev_froudeNumber(flow, top_width, area)


def manning_diameter(*, shape, manning_n, flow, slope, library=None):
    """Size (in) that Manning's equation requires for a flow (cfs) at a slope (ft/ft)."""
    return _lib(library).zev_manningDiameter(_shape(shape), manning_n, flow, slope)


def pressurized_diameter(*, shape, flow, velocity, library=None):
    """Size (in) whose full section carries a flow (cfs) at a velocity (ft/s)."""
    return _lib(library).zev_pressurizedDiameter(_shape(shape), flow, velocity)


# ---- flow states -------------------------------------------------------------------------------

def pressurized_flow(*, shape, rise, span, flow, library=None):
    """The flow carried in the full section: velocity = flow / full area."""
    return FlowState.from_record(_lib(library).zev_pressurizedFlow(_shape(shape), rise, span, flow))


def manning_full_flow(*, shape, rise, span, manning_n, slope, flow=0.0, library=None):
    """The full section at its Manning velocity, the conduit's capacity; `flow` is not used."""
    return FlowState.from_record(
        _lib(library).zev_manningFullFlow(_shape(shape), rise, span, manning_n, flow, slope))


def normal_depth(*, shape, rise, span, manning_n, flow, slope, library=None):
    """Uniform open-channel flow at the slope; the zero state when none is found."""
    return FlowState.from_record(
        _lib(library).zev_normalDepth(_shape(shape), rise, span, manning_n, flow, slope))


def critical_depth(*, shape, rise, span, flow, slope, manning_n=0.0, library=None):
    """The depth of Froude number 1; `manning_n` is not used, `slope` only in the guard."""
    return FlowState.from_record(
        _lib(library).zev_criticalDepth(_shape(shape), rise, span, manning_n, flow, slope))


# ---- rainfall intensity ------------------------------------------------------------------------

def calc_intensity(*, c1, t, c2, offset, exponent, library=None):
    """Intensity (in/hr) of the formula c1 * c2 / (t + offset) ** exponent at duration t (min)."""
    return _lib(library).zev_calcIntensity(c1, t, c2, offset, exponent)


def calc_intensity_table(*, t, table, library=None):
    """Intensity (in/hr) at duration t (min) from the seven-point table.

    `table` holds the intensities at 5, 10, 20, 30, 40, 60 and 120 minutes, in that order.
    """
    points = tuple(table)
    if len(points) != 7:
        raise ValueError(f"the intensity table has 7 points, not {len(points)}")
    return _lib(library).zev_calcIntensityTable(t, *points)


def linterp(*, y1, x1, y2, x2, x, library=None):
    """Ordinate at x of the straight line through (x1, y1) and (x2, y2)."""
    return _lib(library).zev_linterp(y1, x1, y2, x2, x)


# ---- runoff coefficients -----------------------------------------------------------------------

def _soil_group(soil_group):
    """The soil group as the library reads it: text whose first character counts."""
    text = soil_group.decode("ascii", "replace") if isinstance(soil_group, bytes) else soil_group
    if not isinstance(text, str) or not text:
        raise InputError(f"soil_group is a letter, \"A\" to \"D\", not {excerpt(soil_group)}")
    return text.encode("ascii", "replace")


def _period(return_period):
    return as_int32(return_period, "return_period")


def runoff_coeff(*, soil_group, return_period, impervious_percent, library=None):
    """Runoff coefficient for a soil group ("A" to "D"), return period (years), imperviousness."""
    return _lib(library).zev_runoffCoeff(_soil_group(soil_group), _period(return_period),
                                         impervious_percent)


def runoff_coeff_corr(*, soil_group, return_period, impervious_percent, library=None):
    """The return-period correction alone, as included in runoff_coeff()."""
    return _lib(library).zev_runoffCoeffCorr(_soil_group(soil_group), _period(return_period),
                                             impervious_percent)


# ---- times of concentration and small rational-method formulas ---------------------------------

def calc_rational_flow(*, c, i, a, library=None):
    """Rational-method flow: runoff coefficient x intensity (in/hr) x area (acres), in cfs."""
    return _lib(library).zev_calcRationalFlow(c, i, a)


def calc_conv_coeff(*, x, library=None):
    """Conveyance coefficient of a value x from 0 to 100."""
    return _lib(library).zev_calcConvCoeff(x)


def calc_tp(*, x, p, library=None):
    """Tp value, in the units of x, for a percentage p."""
    return _lib(library).zev_calcTp(x, p)


def calc_tc(*, t1, t2, min_tc, regional_tc, a, b, library=None):
    """Time of concentration (min): t1 + t2, capped by regional_tc when b > a, at least min_tc."""
    return _lib(library).zev_calcTc(t1, t2, min_tc, regional_tc, a, b)


def calc_regional_tc(*, length, library=None):
    """Regional time of concentration (min) of a flow path of `length` feet."""
    return _lib(library).zev_calcRegionalTc(length)


def calc_min_tc(*, c, limit, library=None):
    """Minimum time of concentration (min): urban when the coefficient c is at least `limit`."""
    return _lib(library).zev_calcMinTc(c, limit)


def flow_travel_time(*, length, velocity, library=None):
    """Time (min) to travel `length` feet at `velocity` ft/s."""
    return _lib(library).zev_flowTravelTime(length, velocity)


def initial_flow_time(*, c, length, slope, library=None):
    """Overland (initial) flow time (min) for a coefficient, a length (ft), a slope (ft/ft)."""
    return _lib(library).zev_initialFlowTime(c, length, slope)


def calc_channel_len(*, total_length, overland_length, library=None):
    """Channel part (ft) of a flow path: the total less the overland part, never negative."""
    return _lib(library).zev_calcChannelLen(total_length, overland_length)


def calc_overland_len(*, length, max_length, library=None):
    """Overland length (ft) after the cap `max_length`."""
    return _lib(library).zev_calcOverlandLen(length, max_length)
