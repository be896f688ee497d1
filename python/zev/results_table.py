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

SQUARE_INCHES_PER_SQUARE_FOOT = 144.0
CUBIC_FEET_PER_CUBIC_YARD = 27.0
BOX = 1  # the section code of a box; any other is a circle
ID_WIDTH = 7


def capacity(element):
    """Capacity of the sewer flowing full by Manning's equation, cfs."""
    state = element.capacity_state
    return state.velocity * state.area / SQUARE_INCHES_PER_SQUARE_FOOT


# (column name with unit, value of an Element)
CSV_COLUMNS = (
    ("rise_in", lambda e: e.rise),
    ("span_in", lambda e: e.span),
    ("calc_rise_in", lambda e: e.calc_rise),
    ("calc_span_in", lambda e: e.calc_span),
    ("slope_ft_per_ft", lambda e: e.slope),
    ("design_flow_cfs", lambda e: e.design_flow),
    ("capacity_cfs", capacity),
    ("full_velocity_ft_per_s", lambda e: e.full_state.velocity),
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


# (heading, unit, width, text of an Element), as the command prints them
TABLE_COLUMNS = (
    ("size", "in", 7, lambda e: size_text(e.shape, e.rise, e.span)),
    ("calc", "in", 7, lambda e: size_text(e.shape, e.calc_rise, e.calc_span)),
    ("slope", "ft/ft", 8, lambda e: f"{e.slope:.4f}"),
    ("design", "cfs", 8, lambda e: f"{e.design_flow:.2f}"),
    ("capacity", "cfs", 9, lambda e: f"{capacity(e):.2f}"),
    ("V full", "ft/s", 7, lambda e: f"{e.full_state.velocity:.2f}"),
    ("V norm", "ft/s", 7, lambda e: f"{e.normal_state.velocity:.2f}"),
    ("y norm", "in", 7, lambda e: f"{e.normal_state.depth:.1f}"),
    ("y crit", "in", 7, lambda e: f"{e.critical_state.depth:.1f}"),
    ("HGL up", "ft", 8, lambda e: f"{e.up_hgl:.2f}"),
    ("HGL dn", "ft", 8, lambda e: f"{e.down_hgl:.2f}"),
    ("EGL up", "ft", 8, lambda e: f"{e.up_egl:.2f}"),
    ("EGL dn", "ft", 8, lambda e: f"{e.down_egl:.2f}"),
    ("cover up", "ft", 9, lambda e: f"{e.up_cover:.2f}"),
    ("cover dn", "ft", 9, lambda e: f"{e.down_cover:.2f}"),
    ("excavation", "cu ft", 11, lambda e: f"{e.excavation_volume:.0f}"),
)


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
    heading = f"{'from':>{width}}{'to':>{width}}" + "".join(
        f"{h:>{w}}" for h, _, w, _ in TABLE_COLUMNS)
    units = " " * (2 * width) + "".join(f"{u:>{w}}" for _, u, w, _ in TABLE_COLUMNS)
    stream.write(f"{heading}\n{units}\n{'-' * len(heading)}\n")
    for element, parent in rows:
        stream.write(f"{tags[element.id]:>{width}}{tags[parent]:>{width}}" + "".join(
            f"{text(element):>{w}}" for _, _, w, text in TABLE_COLUMNS) + "\n")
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
