"""The results as a pandas DataFrame: one row per element, every field a column named in
snake_case with its unit (``up_hgl_ft``, ``normal_state_depth_in``, ``excavation_volume_cu_ft``).
"""

from . import fields
from .records import UNIT_SUFFIXES, snake_case

__all__ = ["frame_columns", "results_frame"]


def _named(name, unit):
    return f"{name}_{UNIT_SUFFIXES[unit]}" if unit else name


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


def results_frame(elements, names):
    """A DataFrame of zev.Element records and their names, indexed by id, in their order."""
    try:
        import pandas
    except ImportError:
        raise ImportError("Network.results_frame() needs pandas (Debian: python3-pandas);"
                          " Network.results() gives the same records without it") from None
    columns = frame_columns()
    data = {"parent": [e.parent for e in elements], "name": list(names)}
    for name, field, member in columns:
        data[name] = [e[field] if member is None else e[field][member] for e in elements]
    frame = pandas.DataFrame(data, index=pandas.Index([e.id for e in elements], name="id"))
    frame["parent"] = frame["parent"].astype("Int64")  # the outfall's is missing
    return frame.drop(columns="id")  # the index
