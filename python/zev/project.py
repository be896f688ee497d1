"""Project files of the zev command-line tool, read and written from Python.

A project file is a JSON object:
  "title":    optional text;
  "system":   the system parameters by their SystemParam names; idfTable is a list of the
              seven intensities (in/hr) at 5, 10, 20, 30, 40, 60 and 120 minutes; of the two
              intensity relations, the fields of the one not in use may be left out;
  "elements": a list of elements, each an object of ManholeSewer input names plus "parent", the
              id of the downstream element; the outfall has no "parent".

A project holds inputs only: a result name such as "rise" (the size in use, which sizing writes)
where "givenRise" was meant would be overwritten without a word, so it is refused, as the tool
refuses it. The JSON is read strictly: NaN and Infinity are not JSON, and a key given twice in
one object would silently keep the last value; both are refused.

The results file has the tool's --json layout: "title", "system" with every parameter field,
and "elements" with "parent" and every ManholeSewer field of each element, in project order.
"""

import json
import os

from .records import ELEMENT_INPUT_FIELDS, SYSTEM_INPUT_FIELDS

__all__ = ["load_project", "save_project", "read_json", "write_json"]

_PROJECT_KEYS = ("title", "system", "elements")
_FORMULA_FIELDS = ("idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent")


def _refuse_constant(name):
    raise ValueError(f"{name} is not a number in JSON")


def _refuse_duplicates(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise ValueError(f"the key {key!r} appears twice in one object")
        result[key] = value
    return result


def read_json(path):
    """The JSON document in the file at `path`, read strictly (see the module's notes)."""
    with open(os.fspath(path), encoding="utf-8") as stream:
        try:
            return json.load(stream, parse_constant=_refuse_constant,
                             object_pairs_hook=_refuse_duplicates)
        except ValueError as error:
            raise ValueError(f"{os.fspath(path)}: {error}") from None


def write_json(path, document):
    """Writes `document` as indented JSON to `path`, replacing the file only once complete."""
    path = os.fspath(path)
    temporary = f"{path}.{os.getpid()}.tmp"
    try:
        with open(temporary, "w", encoding="utf-8") as stream:
            json.dump(document, stream, indent=2, allow_nan=False)
            stream.write("\n")
        os.replace(temporary, path)
    finally:
        if os.path.exists(temporary):
            os.remove(temporary)


def _required_system_fields(system):
    table_in_use = bool(system.get("useIdfTable"))
    unused = ("idfTable",) if not table_in_use else _FORMULA_FIELDS
    return [name for name in SYSTEM_INPUT_FIELDS if name not in unused]


def _check_names(where, values, allowed):
    unknown = [key for key in values if key not in allowed]
    if unknown:
        raise ValueError(f"{where}: unknown or result field(s) {', '.join(unknown)}")


def check_project(project, where="project"):
    """Raises ValueError, naming the entry, for anything the tool would refuse by name."""
    if not isinstance(project, dict):
        raise ValueError(f"{where}: a project is a JSON object")
    _check_names(where, project, _PROJECT_KEYS)
    if not isinstance(project.get("title", ""), str):
        raise ValueError(f"{where}: \"title\" must be text")
    system = project.get("system")
    if not isinstance(system, dict):
        raise ValueError(f"{where}: \"system\" must be an object of parameters")
    _check_names(f"{where}: \"system\"", system, SYSTEM_INPUT_FIELDS)
    missing = [name for name in _required_system_fields(system) if name not in system]
    if missing:
        raise ValueError(f"{where}: \"system\" lacks {', '.join(missing)}")
    elements = project.get("elements")
    if not isinstance(elements, list):
        raise ValueError(f"{where}: \"elements\" must be a list of element objects")
    for index, element in enumerate(elements, start=1):
        label = f"{where}: entry {index} of \"elements\""
        if not isinstance(element, dict):
            raise ValueError(f"{label} must be an object")
        _check_names(label, element, ELEMENT_INPUT_FIELDS + ("parent",))
        if "id" not in element:
            raise ValueError(f"{label} has no \"id\"")


def load_project(path):
    """The project at `path` as a dict with "title", "system" and "elements"."""
    project = read_json(path)
    check_project(project, os.fspath(path))
    return {"title": project.get("title", ""), "system": project["system"],
            "elements": project["elements"]}


def save_project(path, project):
    """Writes a project dict ({"title": ..., "system": ..., "elements": [...]}) to `path`."""
    check_project(project, os.fspath(path))
    write_json(path, project)
