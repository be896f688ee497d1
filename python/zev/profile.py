"""The hydraulic profile of one path of a designed network, from an element down to the outfall,
as the zev command's profile takes it: the manholes along the path with their distance from the
outfall along the sewers (ft) and the levels there (ft).

The path starts at the element given, else at the end of the longest path to the outfall by the
sum of sewer lengths (on a tie, the element added first), as `zev profile` chooses it.
"""

from typing import NamedTuple, Optional

from .input_error import InputError, excerpt
from .results_table import csv_cell, number_text

__all__ = ["ProfilePoint", "profile_points", "write_profile_csv"]


class ProfilePoint(NamedTuple):
    """One manhole of a profile, and the sewer leaving it downstream (none at the outfall)."""

    id: int
    name: Optional[str]
    station: float        # ft from the outfall along the sewers
    ground_elev: float    # ft
    up_invert: float      # ft, the invert of the sewer leaving the manhole
    down_invert: Optional[float]  # ft, that sewer's invert at its downstream end
    rise: float           # in, the size in use
    span: float           # in
    design_flow: float    # cfs
    up_hgl: float         # ft, the water level in the manhole
    down_hgl: Optional[float]  # ft
    up_egl: float         # ft
    down_egl: Optional[float]  # ft


CSV_HEADER = ("id", "name", "station_ft", "ground_elev_ft", "up_invert_ft", "down_invert_ft",
              "rise_in", "span_in", "design_flow_cfs", "up_hgl_ft", "down_hgl_ft", "up_egl_ft",
              "down_egl_ft")


def _stations(network):
    """Distance of every element's manhole from the outfall along the sewers, ft."""
    stations = {}
    for element_id in network.ids:
        climb = []  # the elements from this one down to the first with a known station
        current = element_id
        while current not in stations:
            parent = network.parent(current)
            if parent is None:
                stations[current] = 0.0
                break
            climb.append(current)
            current = parent
        for upstream in reversed(climb):
            stations[upstream] = (stations[network.parent(upstream)]
                                  + network.inputs(upstream)["length"])
    return stations


def profile_points(network, start=None):
    """The profile from `start` (an element id) down to the outfall, outfall first."""
    stations = _stations(network)
    if start is None:
        start = max(network.ids, key=lambda i: stations.get(i, 0.0))  # the first of the longest
    elif start not in stations:
        raise InputError(f"--from {excerpt(start)}: no element has this id or name")
    elif network.parent(start) is None:
        raise InputError(f"--from {start}: that is the outfall; name an element upstream of it")
    path = []
    element_id = start
    while element_id is not None:
        path.append(element_id)
        element_id = network.parent(element_id)
    points = []
    for element_id in reversed(path):
        e = network.element(element_id)
        sewer = e.parent is not None
        points.append(ProfilePoint(
            e.id, network.name(e.id), stations[e.id], e.ground_elev, e.up_invert,
            e.up_invert - e.length * e.slope if sewer else None, e.rise, e.span, e.design_flow,
            e.up_hgl, e.down_hgl if sewer else None, e.up_egl, e.down_egl if sewer else None))
    return points


def write_profile_csv(stream, points):
    """Writes the profile, one row per manhole from the outfall up; blank cells where the
    outfall has no sewer of its own."""
    stream.write(",".join(CSV_HEADER) + "\r\n")
    for point in points:
        cells = [str(point.id), csv_cell(point.name or "")]
        cells += ["" if v is None else number_text(v) for v in point[2:]]
        stream.write(",".join(cells) + "\r\n")
