"""Project files of the zev command-line tool, read and written from Python.

A project file is a JSON object:
  "system":   the system parameters by their SystemParam names; idfTable is a list of the
              seven intensities (in/hr) at 5, 10, 20, 30, 40, 60 and 120 minutes;
  "elements": a list of elements, each an object of ManholeSewer input names plus "parent", the
              id of the downstream element; the outfall has no "parent".

The JSON is read strictly: NaN and Infinity are not JSON and are refused, as are duplicate keys
within an object, which would otherwise silently keep the last value.
"""

import json
import os

__all__ = ["load_project", "save_project", "read_json", "write_json"]


def _refuse_constant(name):
    raise ValueError(f"{name} is not a number in JSON")


def _refuse_duplicates(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise ValueError(f"duplicate key {key!r} in a JSON object")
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
    """Writes `document` as indented JSON to `path`, replacing the file only when complete."""
    path = os.fspath(path)
    temporary = f"{path}.tmp{os.getpid()}"
    try:
        with open(temporary, "w", encoding="utf-8") as stream:
            json.dump(document, stream, indent=2, allow_nan=False)
            stream.write("\n")
        os.replace(temporary, path)
    finally:
        if os.path.exists(temporary):
            os.remove(temporary)


def load_project(path):
    """The project at `path` as a dict with "system" (a dict) and "elements" (a list)."""
    document = read_json(path)
    if not isinstance(document, dict):
        raise ValueError(f"{os.fspath(path)}: a project is a JSON object")
    unknown = sorted(set(document) - {"system", "elements"})
    if unknown:
        raise ValueError(f"{os.fspath(path)}: unknown project entries {', '.join(unknown)}")
    system = document.get("system", {})
    elements = document.get("elements", [])
    if not isinstance(system, dict):
        raise ValueError(f"{os.fspath(path)}: \"system\" is an object of parameters")
    if not isinstance(elements, list) or not all(isinstance(e, dict) for e in elements):
        raise ValueError(f"{os.fspath(path)}: \"elements\" is a list of objects")
    return {"system": system, "elements": elements}


def save_project(path, project):
    """Writes a project dict ({"system": ..., "elements": [...]}) to `path`."""
    write_json(path, {"system": dict(project["system"]),
                      "elements": [dict(e) for e in project["elements"]]})
