"""The results document written as JSON text straight from the records' bytes.

Network.results() builds a dict for every element, and json.dump(indent=2) then walks them in
Python; for a network of 10^5 elements that is seconds. Here each record's scalars are read in
one struct call and put into a template of its fields, made once from the record's layout, which
gives the same text as json.dump(results, indent=2) (the tests compare the two).
"""

import json
import math

from .input_error import InputError
from .records import LAYOUTS, ManholeSewer, SystemParam

__all__ = ["write_results_json"]

_INDENT = "  "
_ELEMENTS_PER_WRITE = 1000


def _template(record_type, depth, skip=()):
    """A %-template of a record's fields as JSON members, without the braces; fields whose
    names are in `skip` are left out."""
    lines = []
    pad = _INDENT * depth
    for name, ctype in record_type._fields_:
        if name in skip:
            continue
        if ctype in LAYOUTS:  # a nested record
            inner = _template(ctype, depth + 1)
            lines.append(f'{pad}"{name}": {{\n{inner}\n{pad}}}')
        elif hasattr(ctype, "_length_"):
            items = f",\n{pad}{_INDENT}".join([_scalar(ctype._type_)] * ctype._length_)
            lines.append(f'{pad}"{name}": [\n{pad}{_INDENT}{items}\n{pad}]')
        else:
            lines.append(f'{pad}"{name}": {_scalar(ctype)}')
    return ",\n".join(lines)


def _scalar_names(record_type, prefix=""):
    """The name of every scalar of a record, in layout order (an array's name for each item)."""
    names = []
    for name, ctype in record_type._fields_:
        if ctype in LAYOUTS:
            names += _scalar_names(ctype, f"{prefix}{name}.")
        else:
            names += [prefix + name] * getattr(ctype, "_length_", 1)
    return names


def _scalar(ctype):
    return "%r" if ctype.__name__ == "c_double" else "%d"


_RESERVED = tuple(name for name, _ in SystemParam._fields_ if name.startswith("reserved"))
_SYSTEM = "{\n" + _template(SystemParam, 2, skip=_RESERVED) + "\n" + _INDENT + "}"
_ELEMENT_FIELDS = _template(ManholeSewer, 3)
_OUTFALL = f"{_INDENT * 2}{{\n{_ELEMENT_FIELDS}\n{_INDENT * 2}}}"
_SEWER = f'{_INDENT * 2}{{\n{_INDENT * 3}"parent": %d,\n{_ELEMENT_FIELDS}\n{_INDENT * 2}}}'


def _with_plan(parent, plan, values):
    """An element with plan data (name, x, y), which stands between its parent and its fields."""
    members = [] if parent is None else [f'{_INDENT * 3}"parent": {parent}']
    members += [f'{_INDENT * 3}"{key}": {json.dumps(value)}' for key, value in plan.items()]
    return (f"{_INDENT * 2}{{\n" + ",\n".join(members) + ",\n"
            + _ELEMENT_FIELDS % values + f"\n{_INDENT * 2}}}")


def write_results_json(stream, title, info, system, elements):
    """Writes the results document to a text stream.

    `info` holds the project's plan data to write after the title, `system` is the SystemParam
    record, `elements` an iterable of (parent id or None, plan data or None, ManholeSewer
    record), in project order; `title` is None for a Network not made from a project.
    """
    system_values = LAYOUTS[SystemParam].values(system)
    system_values = tuple(v for v, name in zip(system_values, _scalar_names(SystemParam))
                          if name not in _RESERVED)
    system_text = _SYSTEM % system_values
    if not all(map(math.isfinite, system_values)):
        raise InputError("the system parameters hold a value that is not a finite number,"
                         " which JSON cannot hold")
    head = "{\n"
    if title is not None:
        head += f'{_INDENT}"title": {json.dumps(title)},\n'
    for key, value in info.items():
        head += f'{_INDENT}"{key}": {json.dumps(value)},\n'
    stream.write(head + f'{_INDENT}"system": ' + system_text + f',\n{_INDENT}"elements": [')
    unpack = LAYOUTS[ManholeSewer].values
    batch, separator = [], "\n"
    for parent, plan, record in elements:
        values = unpack(record)
        if not math.isfinite(sum(values)) and not all(map(math.isfinite, values)):
            raise InputError(f"element {values[0]} holds a value that is not a finite number,"
                             " which JSON cannot hold")
        if plan:
            batch.append(separator + _with_plan(parent, plan, values))
        elif parent is None:
            batch.append(separator + _OUTFALL % values)
        else:
            batch.append(separator + _SEWER % ((parent,) + values))
        separator = ",\n"
        if len(batch) == _ELEMENTS_PER_WRITE:
            stream.write("".join(batch))
            batch.clear()
    stream.write("".join(batch) + ("\n" + _INDENT if separator != "\n" else "") + "]\n}\n")
