"""The formula functions: keyword arguments reach the export in the export's own order.

Most formulas take several floats whose order differs from one formula to the next, so a
keyword bound to the wrong position gives a plausible number. The rows use arguments that are
all different, so that any swap changes the result beyond the tolerance. Units: inches, square
inches, feet, cfs, ft/s, minutes, in/hr.
"""

import math

import pytest

import zev

BOX, CIRCLE = zev.Shape.BOX, zev.Shape.CIRCULAR
HALF_CIRCLE_24 = math.pi * 24 * 24 / 8  # sq in, a 24-in circle flowing half full

# function, keyword arguments, expected value, absolute tolerance, where the value comes from
SCALAR_CASES = [
    (zev.flow_area, dict(shape=BOX, rise=24, span=36, depth=12), 432.0, 1e-12, "span x depth"),
    (zev.wetted_perimeter, dict(shape=BOX, rise=24, span=36, depth=24), 120.0, 1e-12,
     "full box: its roof is wetted"),
    (zev.flow_top_width, dict(shape=BOX, rise=24, span=36, depth=25), 0.0, 0.0,
     "above the rise"),
    (zev.flow_area, dict(shape=CIRCLE, rise=24, span=24, depth=12), HALF_CIRCLE_24, 1e-9,
     "half circle"),
    (zev.flow_area, dict(shape=CIRCLE, rise=20, span=28, depth=12), HALF_CIRCLE_24, 1e-9,
     "a circle's diameter is the mean of rise and span"),
    (zev.wetted_perimeter, dict(shape=CIRCLE, rise=24, span=24, depth=12), 12 * math.pi, 1e-9,
     "half circumference"),
    (zev.flow_top_width, dict(shape=CIRCLE, rise=24, span=24, depth=6), 12 * math.sqrt(3),
     1e-9, "chord at a quarter of the diameter"),
    (zev.manning_velocity, dict(manning_n=0.013, hydraulic_radius=6, slope=0.01),
     1.49 / 0.013 * 0.5 ** (2 / 3) * 0.1, 1e-9, "Manning, R = 0.5 ft"),
    (zev.friction_slope, dict(manning_n=0.013, velocity=5, hydraulic_radius=6),
     0.013**2 * 25 / (2.22 * 0.5 ** (4 / 3)), 1e-12, "Manning solved for the slope"),
    (zev.froude_number, dict(flow=10, top_width=24, area=HALF_CIRCLE_24),
     math.sqrt(2 * 10**2 / (32.2 * (HALF_CIRCLE_24 / 144) ** 3)), 1e-9,
     "velocity over the celerity of the hydraulic depth"),
    (zev.manning_diameter, dict(shape=CIRCLE, manning_n=0.013, flow=10, slope=0.01),
     12 * (2.16 * 0.013 * 10 / 0.1) ** 0.375, 1e-9, "circle flowing full"),
    (zev.manning_diameter, dict(shape=BOX, manning_n=0.013, flow=10, slope=0.01),
     12 * (3.58 * 0.013 * 10 / 0.1) ** 0.375, 1e-9, "box coefficient"),
    (zev.pressurized_diameter, dict(shape=CIRCLE, flow=10, velocity=5),
     12 * math.sqrt(4 / math.pi * 2), 1e-9, "circle of area 2 sq ft"),
    (zev.pressurized_diameter, dict(shape=BOX, flow=10, velocity=5), 12 * math.sqrt(2), 1e-9,
     "square of area 2 sq ft"),
    (zev.calc_intensity, dict(c1=2, t=5, c2=3, offset=10, exponent=1), 0.4, 1e-12,
     "2 x 3 / (10 + 5)"),
    (zev.calc_intensity_table, dict(t=7.5, table=[6.0, 5.0, 4.0, 3.4, 3.0, 2.4, 1.6]), 5.5,
     1e-12, "halfway between the 5 and 10 min points"),
    (zev.calc_intensity_table, dict(t=45, table=[6.0, 5.0, 4.0, 3.4, 3.0, 2.4, 1.6]), 2.85,
     1e-12, "a quarter of the way from 40 to 60 min"),
    (zev.linterp, dict(y1=10, x1=4, y2=5, x2=6, x=5), 7.5, 1e-12, "midpoint"),
    (zev.runoff_coeff, dict(soil_group="A", return_period=10, impervious_percent=50), 0.35,
     1e-6, "single-precision constants"),
    (zev.runoff_coeff_corr, dict(soil_group="C", return_period=10, impervious_percent=50),
     0.12, 1e-6, "slope -0.18, intercept 0.21"),
    (zev.calc_rational_flow, dict(c=0.5, i=2, a=3), 3.0, 1e-12, "C i A"),
    (zev.calc_conv_coeff, dict(x=30), 17.5, 1e-12, "15 + (30 - 20) / 4"),
    (zev.calc_tp, dict(x=30, p=0), 5.46, 1e-9, "0.39 x 0.07 / 0.15 x 30"),
    (zev.calc_tc, dict(t1=10, t2=15, min_tc=5, regional_tc=20, a=0, b=1), 20.0, 0.0,
     "capped at the regional time"),
    (zev.calc_tc, dict(t1=10, t2=15, min_tc=5, regional_tc=20, a=1, b=0), 25.0, 0.0,
     "no cap unless b > a"),
    (zev.calc_tc, dict(t1=1, t2=2, min_tc=5, regional_tc=20, a=0, b=1), 5.0, 0.0, "minimum"),
    (zev.calc_regional_tc, dict(length=900), 15.0, 1e-12, "L / 180 + 10"),
    (zev.calc_min_tc, dict(c=0.2, limit=0.3), 10.0, 0.0, "not urban"),
    (zev.flow_travel_time, dict(length=600, velocity=2), 5.0, 1e-12, "600 ft at 2 ft/s"),
    (zev.initial_flow_time, dict(c=0.1, length=100, slope=0.02),
     0.395 * (1.1 - 0.1) * 10 / 0.02**0.33, 1e-9, "overland flow over 100 ft"),
    (zev.calc_channel_len, dict(total_length=1000, overland_length=300), 700.0, 0.0,
     "the remainder"),
    (zev.calc_overland_len, dict(length=500, max_length=300), 300.0, 0.0, "the cap"),
]


@pytest.mark.parametrize("function, arguments, expected, tolerance, note", SCALAR_CASES,
                         ids=[f"{c[0].__name__}-{c[4]}" for c in SCALAR_CASES])
def test_scalar_formula(lib, function, arguments, expected, tolerance, note):
    assert function(**arguments, library=lib) == pytest.approx(expected, abs=tolerance)


CIRCLE_24 = dict(shape=CIRCLE, rise=24, span=24)
FULL_AREA_24 = math.pi * 24 * 24 / 4

# function, keyword arguments, expected (depth, velocity, area, wetted perimeter, froude),
# absolute tolerances of the five; 24-in circle, n 0.013, slope 0.01 unless stated.
STATE_CASES = [
    (zev.pressurized_flow, dict(CIRCLE_24, flow=10),
     (24, 144 * 10 / FULL_AREA_24, FULL_AREA_24, 24 * math.pi, 0), (0, 1e-9, 1e-9, 1e-9, 0)),
    (zev.manning_full_flow, dict(CIRCLE_24, manning_n=0.013, slope=0.01),
     (24, 1.49 / 0.013 * 0.5 ** (2 / 3) * 0.1, FULL_AREA_24, 24 * math.pi, 0),
     (0, 1e-9, 1e-9, 1e-9, 0)),
    (zev.normal_depth, dict(CIRCLE_24, manning_n=0.013, flow=10, slope=0.01),
     (11.2, 6.99, 206, 36.0, 1.46), (0.05, 0.005, 0.5, 0.05, 0.005)),
    (zev.critical_depth, dict(CIRCLE_24, flow=10, slope=0.01),
     (13.6, 5.46, 264, 40.9, 1.0), (0.05, 0.005, 0.5, 0.05, 1e-8)),
    (zev.critical_depth, dict(shape=BOX, rise=24, span=36, flow=80, slope=0.01),
     (24, 144 * 80 / 864, 864, 120, 1.0), (0, 1e-9, 0, 0, 0)),  # supercritical to the roof
]


@pytest.mark.parametrize("function, arguments, expected, tolerances", STATE_CASES,
                         ids=[c[0].__name__ for c in STATE_CASES])
def test_flow_state(lib, function, arguments, expected, tolerances):
    state = function(**arguments, library=lib)
    assert isinstance(state, zev.FlowState) and state.found
    for field, value, want, tolerance in zip(state._fields, state, expected, tolerances):
        assert value == pytest.approx(want, abs=tolerance), field


def test_no_solution_is_the_zero_state(lib):
    # Even at its rise the box carries less than 80 cfs at this slope.
    state = zev.normal_depth(shape=BOX, rise=24, span=36, manning_n=0.013, flow=80, slope=0.01,
                             library=lib)
    assert state == zev.FlowState(0, 0, 0, 0, 0) and not state.found


def test_formulas_take_keywords_only(lib):
    with pytest.raises(TypeError):
        zev.calc_intensity(2, 5, 3, 10, 1)
    with pytest.raises(ValueError, match="7 points"):
        zev.calc_intensity_table(t=7.5, table=[6.0, 5.0, 4.0])


# Arguments the package refuses before the library sees them: an integer that ctypes would wrap
# around in 32 bits, a soil group that is no letter.
REFUSED_ARGUMENTS = {
    "shape out of 32 bits": (lambda: zev.flow_area(shape=2**32 + 1, rise=24, span=24, depth=12),
                             "shape"),
    "return period out of 32 bits": (
        lambda: zev.runoff_coeff(soil_group="B", return_period=-2**31 - 1,
                                 impervious_percent=50), "return_period"),
    "empty soil group": (
        lambda: zev.runoff_coeff(soil_group="", return_period=10, impervious_percent=50),
        "soil_group"),
}


@pytest.mark.parametrize("call, words", REFUSED_ARGUMENTS.values(), ids=REFUSED_ARGUMENTS)
def test_out_of_range_arguments_are_refused(lib, call, words):
    with pytest.raises(zev.InputError, match=words):
        call()


def test_a_soil_group_given_as_bytes_is_the_same_group(lib):
    for group in "ABCD":
        as_text, as_bytes = (zev.runoff_coeff(soil_group=g, return_period=10,
                                              impervious_percent=50, library=lib)
                             for g in (group, group.encode()))
        assert as_text == as_bytes > 0
