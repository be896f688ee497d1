"""The results table of a design, as the zev command prints it and writes it with --csv, and the
results as a pandas DataFrame.

The CSV has one row per sewer (the outfall has none): the element's id, its parent's id, its
name, then the columns below, every value at full precision, written as the shortest text that
reads back to the same double; lines end in CR LF (RFC 4180). The printed table shows the same
sewers rounded for reading.
"""

import math

from . import fields
from .records import UNIT_SUFFIXES, snake_case

__all__ = ["CSV_COLUMNS", "write_csv", "print_table", "results_frame", "number_text"]

INCHES_PER_FOOT = 12.0
SQUARE_INCHES_PER_SQUARE_FOOT = 144.0
CUBIC_FEET_PER_CUBIC_YARD = 27.0
BOX = 1  # the section code of a box; any other is a circle
ID_WIDTH = 7


PRESENCE_THRESHOLD = 1e-8  # below it a velocity or an intensity is absent
SECONDS_PER_MINUTE = 60.0


def capacity(element):
    """Capacity of the sewer flowing full by Manning's equation, cfs."""
    state = element.capacity_state
    return state.velocity * state.area / SQUARE_INCHES_PER_SQUARE_FOOT


def quotient(a, b):
    """a / b as IEEE arithmetic gives it, also for b = 0 (the command's CSV holds inf or nan)."""
    if b != 0:
        return a / b
    return math.nan if a == 0 or math.isnan(a) else math.copysign(math.inf, a) * math.copysign(1, b)


def flow_over_capacity(element):
    """Design flow / capacity, shown only where there is a capacity."""
    c = capacity(element)
    return math.nan if c < PRESENCE_THRESHOLD else element.design_flow / c


def time_in_sewer(element):
    """Minutes of flow through the sewer at the full-section velocity of the design flow."""
    v = element.full_state.velocity
    return 0.0 if v < PRESENCE_THRESHOLD else element.length / (SECONDS_PER_MINUTE * v)


def carried_runoff_area(element):
    """The C·A the design flow carries, ac: design flow / design intensity."""
    i = element.design_intensity
    return 0.0 if i < PRESENCE_THRESHOLD else element.design_flow / i


# (column name with unit, value of an Element)
CSV_COLUMNS = (
    ("rise_in", lambda e: e.rise),
    ("span_in", lambda e: e.span),
    ("calc_rise_in", lambda e: e.calc_rise),
    ("calc_span_in", lambda e: e.calc_span),
    ("slope_ft_per_ft", lambda e: e.slope),
    ("design_flow_cfs", lambda e: e.design_flow),
    ("capacity_cfs", capacity),
    ("flow_over_capacity", lambda e: quotient(e.design_flow, capacity(e))),
    ("design_duration_min", lambda e: e.design_tc),
    ("intensity_in_per_hr", lambda e: e.design_intensity),
    ("carried_ca_ac", carried_runoff_area),
    ("time_in_sewer_min", time_in_sewer),
    ("full_section_velocity_ft_per_s", lambda e: e.full_state.velocity),
    ("normal_velocity_ft_per_s", lambda e: e.normal_state.velocity),
    ("normal_depth_in", lambda e: e.normal_state.depth),
    ("critical_depth_in", lambda e: e.critical_state.depth),
    ("up_hgl_ft", lambda e: e.up_hgl),
    ("down_hgl_ft", lambda e: e.down_hgl),
    ("up_egl_ft", lambda e: e.up_egl),
    ("down_egl_ft", lambda e: e.down_egl),
    ("up_cover_ft", lambda e: e.up_cover),
    ("down_cover_ft", lambda e: e.down_cover),
    ("excavation_cu_ft", lambda e: e.excavation_volume),
)


def size_text(shape, rise, span):
    """A conduit size in inches: the diameter of a circle, rise x span of a box."""
    return f"{rise:g}x{span:g}" if shape == BOX else f"{rise:g}"


def fixed(value, decimals):
    """A value to `decimals` places; a dash where it is not finite."""
    return f"{value + 0.0:.{decimals}f}" if math.isfinite(value) else "\u2013"


# (heading, unit, text of an Element), as the command prints them; a heading with a space is set
# over two lines
TABLE_COLUMNS = (
    ("size", "in", lambda e: size_text(e.shape, e.rise, e.span)),
    ("size computed", "in", lambda e: size_text(e.shape, e.calc_rise, e.calc_span)),
    ("slope", "ft/ft", lambda e: fixed(e.slope, 4)),
    ("duration", "min", lambda e: fixed(e.design_tc, 1)),
    ("i", "in/hr", lambda e: fixed(e.design_intensity, 2)),
    ("C\u00b7A", "ac", lambda e: fixed(carried_runoff_area(e), 2)),
    ("Q design", "cfs", lambda e: fixed(e.design_flow, 2)),
    ("capacity", "cfs", lambda e: fixed(capacity(e), 2)),
    ("Q/cap", "", lambda e: fixed(flow_over_capacity(e), 2)),
    ("t sewer", "min", lambda e: fixed(time_in_sewer(e), 2)),
    ("V Q/Afull", "ft/s", lambda e: fixed(e.full_state.velocity, 2)),
    ("V normal", "ft/s", lambda e: fixed(e.normal_state.velocity, 2)),
    ("y normal", "in", lambda e: fixed(e.normal_state.depth, 1)),
    ("y critical", "in", lambda e: fixed(e.critical_state.depth, 1)),
    ("HGL up", "ft", lambda e: fixed(e.up_hgl, 2)),
    ("HGL down", "ft", lambda e: fixed(e.down_hgl, 2)),
    ("EGL up", "ft", lambda e: fixed(e.up_egl, 2)),
    ("EGL down", "ft", lambda e: fixed(e.down_egl, 2)),
    ("cover up", "ft", lambda e: fixed(e.up_cover, 2)),
    ("cover down", "ft", lambda e: fixed(e.down_cover, 2)),
    ("excavation", "cu ft", lambda e: fixed(e.excavation_volume, 0)),
)
NARROWEST = 6  # a value such as 105.25
GAP = 2


def heading_lines(heading):
    """A heading over two lines, split at its first space."""
    top, _, bottom = heading.partition(" ")
    return top, bottom


def column_width(heading, unit):
    top, bottom = heading_lines(heading)
    return max(len(top), len(bottom), len(unit), NARROWEST) + GAP


def number_text(value):
    """The shortest text that reads back as `value`, as the command writes it: 100, not 100.0."""
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def csv_cell(text):
    """A CSV cell, quoted when it holds a separator, a quote or a line end (RFC 4180)."""
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write_csv(stream, rows):
    """Writes the table; `rows` are (Element, parent id, name or "") of the sewers, in order."""
    stream.write(",".join(["id", "parent", "name"] + [name for name, _ in CSV_COLUMNS]) + "\r\n")
    for element, parent, name in rows:
        cells = [str(element.id), str(parent), csv_cell(name)]
        cells += [number_text(value(element)) for _, value in CSV_COLUMNS]
        stream.write(",".join(cells) + "\r\n")


def print_table(stream, title, outfall, system, rows, tags):
    """Prints the table as `zev design` does: heading, a row per sewer, total excavation.

    `rows` are (Element, parent id) of the sewers; `tags` gives each id's name, else its id.
    """
    stream.write(f"{title or 'Storm sewer design'}\n")
    stream.write(f"Outfall {outfall.id}: tailwater {system.tailwater_elev:.2f} ft, design flow"
                 f" {outfall.design_flow:.2f} cfs; {len(rows)} sewers\n\n")
    width = max(ID_WIDTH, max(len(tag) for tag in tags.values()) + 2)
    widths = [column_width(h, u) for h, u, _ in TABLE_COLUMNS]
    heading = f"{'from':>{width}}{'to':>{width}}" + "".join(
        f"{heading_lines(h)[0]:>{w}}" for (h, _, _), w in zip(TABLE_COLUMNS, widths))
    heading2 = " " * (2 * width) + "".join(
        f"{heading_lines(h)[1]:>{w}}" for (h, _, _), w in zip(TABLE_COLUMNS, widths))
    units = " " * (2 * width) + "".join(f"{u:>{w}}" for (_, u, _), w in zip(TABLE_COLUMNS, widths))
    stream.write(f"{heading}\n{heading2.rstrip(' ')}\n{units}\n{'-' * len(heading)}\n")
    for element, parent in rows:
        stream.write(f"{tags[element.id]:>{width}}{tags[parent]:>{width}}" + "".join(
            f"{text(element):>{w}}" for (_, _, text), w in zip(TABLE_COLUMNS, widths)) + "\n")
    total = system.total_excavation
    stream.write(f"\nTotal excavation: {total:.0f} cu ft"
                 f" ({total / CUBIC_FEET_PER_CUBIC_YARD:.0f} cu yd)\n")


def frame_columns():
    """(column name with unit, header field name, FlowState member or None) of every field."""
    columns = []
    for field in fields.MANHOLE_SEWER:
        if field.ctype == "FlowState":
            columns += [(_named(f"{snake_case(field.name)}_{snake_case(member.name)}",
                                member.unit), field.name, member.name)
                        for member in fields.FLOW_STATE]
        else:
            columns.append((_named(snake_case(field.name), field.unit), field.name, None))
    return columns


def _named(name, unit):
    return f"{name}_{UNIT_SUFFIXES[unit]}" if unit else name


def results_frame(network):
    """The results of `network` as a DataFrame, one row per element (see Network.results_frame)."""
    try:
        import pandas
    except ImportError:
        raise ImportError("Network.results_frame() needs pandas (Debian: python3-pandas);"
                          " Network.results() gives the same records without it") from None
    columns = frame_columns()
    data = {"parent": [], "name": []}
    data.update((name, []) for name, _, _ in columns)
    ids = []
    for element in network.results():
        ids.append(element.id)
        data["parent"].append(element.parent)
        data["name"].append(network.name(element.id))
        for name, field, member in columns:
            value = element[field]
            data[name].append(value if member is None else value[member])
    frame = pandas.DataFrame(data, index=pandas.Index(ids, name="id"))
    frame["parent"] = frame["parent"].astype("Int64")  # the outfall's is missing
    return frame.drop(columns="id")  # the index
