"""Project files of the zev command-line tool, read and written from Python.

A project file is a JSON object:
  "title":    optional text;
  "system":   the system parameters by their SystemParam names; idfTable is a list of the
              seven intensities (in/hr) at 5, 10, 20, 30, 40, 60 and 120 minutes; of the two
              intensity relations, the fields of the one not in use may be left out;
  "elements": a list of elements, each an object of ManholeSewer input names plus "parent", the
              id of the downstream element; the outfall has no "parent";
  or "elementsCsv": the name of a CSV file, in the project's folder or below it, whose header
              row names the same fields and whose empty cells are fields not given.

Every element needs "id" and "groundElev" (ft); every sewer (an element with a parent) also
needs "length" (ft), "slope" (ft/ft), "upInvert" (ft), "invertGiven" and "manningN": left out,
they would be zeros, and a zero slope or roughness designs a plausible-looking nonsense.

A project holds inputs only: a result name such as "rise" (the size in use, which sizing writes)
where "givenRise" was meant would be overwritten without a word, so it is refused, as the tool
refuses it. The JSON is read strictly: NaN and Infinity are not JSON, and a key given twice in
one object would silently keep the last value; both are refused.

The results file has the tool's --json layout: "title", "system" with every parameter field,
and "elements" with "parent" and every ManholeSewer field of each element, in project order.
"""

import csv
import json
import os
import re
from pathlib import PurePath

from .records import ELEMENT_INPUT_FIELDS, SYSTEM_INPUT_FIELDS

__all__ = ["load_project", "save_project", "read_json", "write_json"]

# Plan data (the report's cover, check limits, manhole names and coordinates) is the zev command's;
# the binding accepts it in a project and leaves it aside.
_PLAN_PROJECT_KEYS = ("project", "engineer", "date", "crs", "checks")
_PLAN_ELEMENT_KEYS = ("name", "x", "y")
_PROJECT_KEYS = ("title", "system", "elements") + _PLAN_PROJECT_KEYS
_FORMULA_FIELDS = ("idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent")
_REQUIRED_FOR_ELEMENT = ("id", "groundElev")
_REQUIRED_FOR_SEWER = ("length", "slope", "upInvert", "invertGiven", "manningN")
_INTEGER_FIELDS = ("id", "parent", "shape", "invertGiven")
_INTEGER_TEXT = re.compile(r"-?[0-9]+")
_REAL_TEXT = re.compile(r"-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?")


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
        _check_names(label, element, ELEMENT_INPUT_FIELDS + ("parent",) + _PLAN_ELEMENT_KEYS)
        required = _REQUIRED_FOR_ELEMENT + (_REQUIRED_FOR_SEWER if "parent" in element else ())
        missing = [name for name in required if name not in element]
        if missing:
            raise ValueError(f"{label} lacks {', '.join(missing)}")


def _csv_path(name, project_path):
    """The CSV file a project names, which must lie in the project's folder or below it, so
    that a project received from elsewhere cannot make a script read files outside it."""
    relative = PurePath(name) if isinstance(name, str) else None
    if relative is None or not name or relative.is_absolute() or relative.anchor:
        raise ValueError(f"{project_path}: \"elementsCsv\" must be a path relative to the"
                         f" project's folder, not {name!r}")
    if ".." in relative.parts:
        raise ValueError(f"{project_path}: \"elementsCsv\" may not leave the project's folder")
    return os.path.join(os.path.dirname(os.fspath(project_path)), relative)


def _csv_value(text, field, where):
    pattern = _INTEGER_TEXT if field in _INTEGER_FIELDS else _REAL_TEXT
    if not pattern.fullmatch(text):
        kind = "a whole number" if field in _INTEGER_FIELDS else "a number"
        raise ValueError(f"{where}: \"{field}\" must be {kind}, not {text!r}")
    return int(text) if field in _INTEGER_FIELDS else float(text)


def read_elements_csv(path):
    """The elements of a CSV file: a header row of field names, one element per row."""
    with open(path, encoding="utf-8-sig", newline="") as stream:
        rows = [(number, row) for number, row in enumerate(csv.reader(stream, strict=True), 1)
                if any(cell.strip() for cell in row)]
    if not rows:
        raise ValueError(f"{path}: no header row")
    header = [cell.strip() for cell in rows[0][1]]
    duplicates = sorted({name for name in header if header.count(name) > 1})
    if duplicates:
        raise ValueError(f"{path}: the header names {', '.join(duplicates)} twice")
    _check_names(f"{path}: header", header, ELEMENT_INPUT_FIELDS + ("parent",) + _PLAN_ELEMENT_KEYS)
    elements = []
    for number, row in rows[1:]:
        where = f"{path}: line {number}"
        if len(row) != len(header):
            raise ValueError(f"{where}: {len(row)} cells where the header has {len(header)}")
        elements.append({field: _csv_value(cell.strip(), field, where)
                         for field, cell in zip(header, row) if cell.strip()})
    return elements


def load_project(path):
    """The project at `path` as a dict with "title", "system" and "elements"."""
    project = read_json(path)
    if isinstance(project, dict) and "elementsCsv" in project:
        if "elements" in project:
            raise ValueError(f"{os.fspath(path)}: the elements are given twice (\"elements\""
                             " and \"elementsCsv\"): give them in one place")
        project = dict(project)
        project["elements"] = read_elements_csv(_csv_path(project.pop("elementsCsv"), path))
    check_project(project, os.fspath(path))
    elements = [{k: v for k, v in e.items() if k not in _PLAN_ELEMENT_KEYS} for e in project["elements"]]
    return {"title": project.get("title", ""), "system": project["system"], "elements": elements}


def save_project(path, project):
    """Writes a project dict ({"title": ..., "system": ..., "elements": [...]}) to `path`."""
    check_project(project, os.fspath(path))
    write_json(path, project)
