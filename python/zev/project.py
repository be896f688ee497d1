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
import io
import json
import os
import re
import stat
import tempfile
from pathlib import PurePath

from . import storms as _storms
from .input_error import InputError, excerpt, shown
from .records import (
    ELEMENT_INPUT_FIELDS, REQUIRED_ELEMENT_FIELDS, REQUIRED_SEWER_FIELDS, SYSTEM_INPUT_FIELDS,
)

__all__ = ["load_project", "save_project", "read_json", "write_json", "replace_file"]

_PROJECT_KEYS = ("title", "system", "elements")
STORM_KEYS = ("storms", "designStorm")  # the design storm and check storms (zev.storms)
# The project's plan data, which the host keeps and the library never sees: what a report's
# cover says, the coordinate system (an EPSG code) and the limits of the report's checks.
INFO_KEYS = ("project", "engineer", "date")
PLAN_KEYS = INFO_KEYS + ("crs", "checks")
ELEMENT_PLAN_KEYS = ("name", "x", "y")  # the element's name, and its plan coordinates (ft)
_EPSG = re.compile(r"EPSG:([0-9]{1,9})")
_FORMULA_FIELDS = ("idfCoeff1", "idfCoeff2", "idfTimeOffset", "idfExponent")
_INTEGER_FIELDS = ("id", "parent", "shape", "invertGiven")
_INTEGER_TEXT = re.compile(r"-?[0-9]+")
_REAL_TEXT = re.compile(r"-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?")

MAX_FILE_BYTES = 2**30        # a project or CSV file larger than this is refused, as the zev
                              # command refuses it (10^6 elements take about 460 MB of JSON)
MAX_NESTING = 64              # levels of arrays and objects a refusal points at; a project needs 3
MAX_CSV_LINE = 2**16          # characters in one CSV line; an element's row needs a few hundred
_BRACKETS = re.compile(r'"(?:[^"\\]|\\.)*"|[\[\]{}]')


def _refuse_constant(name):
    raise ValueError(f"{name} is not a number in JSON")


def _refuse_duplicates(pairs):
    result = dict(pairs)
    if len(result) != len(pairs):
        seen = set()
        twice = next(key for key, _ in pairs if key in seen or seen.add(key))
        raise ValueError(f"the key {excerpt(twice)} appears twice in one object")
    return result


def read_text(path):
    """The text of a regular file of at most MAX_FILE_BYTES, UTF-8 with or without a BOM.

    A FIFO, a device or a folder is refused before anything is read from it (opening does not
    wait for a FIFO's writer); a file that is not UTF-8 is refused with the line and column of
    the first byte that is not.
    """
    name = shown(os.fspath(path))
    try:
        descriptor = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0)
                             | getattr(os, "O_BINARY", 0))
    except OSError as error:
        raise InputError(f"{name}: cannot be read ({shown(error.strerror)})", path) from None
    status = os.fstat(descriptor)
    if not stat.S_ISREG(status.st_mode):
        os.close(descriptor)
        raise InputError(f"{name}: {_kind_of(status.st_mode)}, not a regular file", path)
    with os.fdopen(descriptor, "rb") as stream:
        if status.st_size > MAX_FILE_BYTES:
            raise InputError(f"{name}: {status.st_size} bytes, larger than the"
                             f" {MAX_FILE_BYTES // 2**20} MiB a project file may have", path)
        data = stream.read(MAX_FILE_BYTES + 1)
    if len(data) > MAX_FILE_BYTES:
        raise InputError(f"{name}: larger than the {MAX_FILE_BYTES // 2**20} MiB a project"
                         " file may have", path)
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        line, column = _line_and_column(data, error.start)
        raise InputError(f"{name}:{line}:{column}: not UTF-8 text (byte"
                         f" 0x{data[error.start]:02x})", path) from None


def _kind_of(mode):
    if stat.S_ISDIR(mode):
        return "a folder"
    if stat.S_ISFIFO(mode):
        return "a FIFO"
    if stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
        return "a device"
    return "a socket" if stat.S_ISSOCK(mode) else "a special file"


def _line_and_column(data, offset):
    """1-based line and column of a position in text or bytes."""
    newline = "\n" if isinstance(data, str) else b"\n"
    line = data.count(newline, 0, offset) + 1
    return line, offset - (data.rfind(newline, 0, offset) + 1) + 1


def _nesting_position(text):
    """The position of the first bracket that opens level MAX_NESTING + 1 of the text."""
    depth = 0
    for match in _BRACKETS.finditer(text):
        token = match.group()
        if token in "[{":
            depth += 1
            if depth > MAX_NESTING:
                return match.start()
        elif token in "]}":
            depth -= 1
    return 0


def read_json(path):
    """The JSON document in the file at `path`, read strictly (see the module's notes)."""
    text = read_text(path)
    name = shown(os.fspath(path))
    try:
        return json.loads(text, parse_constant=_refuse_constant,
                          object_pairs_hook=_refuse_duplicates)
    except json.JSONDecodeError as error:
        raise InputError(f"{name}:{error.lineno}:{error.colno}: {error.msg.removesuffix(' at')}",
                         path) from None
    except ValueError as error:
        raise InputError(f"{name}: {shown(error)}", path) from None
    except RecursionError:
        # Deeper than the parser's recursion goes; a project nests three levels, and whatever
        # nests deeper in a place the parser reaches is refused by the checks of its type.
        line, column = _line_and_column(text, _nesting_position(text))
        raise InputError(f"{name}:{line}:{column}: arrays and objects nested more than"
                         f" {MAX_NESTING} levels deep", path) from None


def replace_file(path, write):
    """Calls write(stream) on a new temporary file beside `path`, then renames it to `path`.

    The temporary file is created exclusively under a fresh name, so a planted file or symlink
    is never written through, and a write that fails part-way leaves `path` as it was.
    """
    path = os.fspath(path)
    folder, name = os.path.split(os.path.abspath(path))
    descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.", suffix=".tmp", dir=folder)
    try:
        with open(descriptor, "w", encoding="utf-8", newline="") as stream:
            write(stream)
        os.chmod(temporary, _new_file_mode(path))
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def _new_file_mode(path):
    """The permissions of the file being replaced, else those open() gives a new file."""
    try:
        return stat.S_IMODE(os.stat(path).st_mode)
    except OSError:
        return 0o666 & ~_UMASK


_UMASK = os.umask(0o022)
os.umask(_UMASK)


def write_json(path, document):
    """Writes `document` as indented JSON to `path`, replacing the file only once complete."""
    def dump(stream):
        json.dump(document, stream, indent=2, allow_nan=False)
        stream.write("\n")
    replace_file(path, dump)


def _required_system_fields(system):
    table_in_use = bool(system.get("useIdfTable"))
    unused = ("idfTable",) if not table_in_use else _FORMULA_FIELDS
    return [name for name in SYSTEM_INPUT_FIELDS if name not in unused]


def _check_names(where, values, allowed):
    unknown = [key for key in values if key not in allowed]
    if unknown:
        names = ", ".join(excerpt(key) for key in unknown[:5])
        raise InputError(f"{where}: unknown or result field(s) {names}"
                         + (f" and {len(unknown) - 5} more" if len(unknown) > 5 else ""))


def _check_values(where, values):
    """Refuses null and true/false, which the library would take as 0 and 1."""
    if None not in values.values() and bool not in set(map(type, values.values())):
        return
    for key, value in values.items():
        if value is None or isinstance(value, bool):
            raise InputError(f"{where}: {shown(key)} is {json.dumps(value)}; give a number, or"
                             " leave the field out")


def check_project(project, where="project"):
    """Raises InputError, naming the entry, for anything the tool would refuse by name."""
    where = shown(where)
    if not isinstance(project, dict):
        raise InputError(f"{where}: a project is a JSON object")
    _check_names(where, project, _PROJECT_KEYS + PLAN_KEYS + STORM_KEYS)
    for key in ("title",) + INFO_KEYS:
        if not isinstance(project.get(key, ""), str):
            raise InputError(f"{where}: \"{key}\" must be text, not {excerpt(project[key])}")
        if not project.get(key, "").isprintable():
            raise InputError(f"{where}: \"{key}\" holds a control character")
    if "crs" in project:
        project["crs"] = epsg_code(project["crs"], where)
    _check_limits(project.get("checks", {}), where)
    system = project.get("system")
    if not isinstance(system, dict):
        raise InputError(f"{where}: \"system\" must be an object of parameters")
    _storms.check_project_storms(project, where)
    _check_names(f"{where}: \"system\"", system, SYSTEM_INPUT_FIELDS)
    _check_values(f"{where}: \"system\"", system)
    missing = [name for name in _required_system_fields(system) if name not in system
               and not ("storms" in project and name in _storms.INTENSITY_FIELDS)]
    if missing:
        raise InputError(f"{where}: \"system\" lacks {', '.join(missing)}")
    elements = project.get("elements")
    if not isinstance(elements, list):
        raise InputError(f"{where}: \"elements\" must be a list of element objects")
    allowed = frozenset(ELEMENT_INPUT_FIELDS + ("parent",) + ELEMENT_PLAN_KEYS
                        + _storms.SOIL_FIELDS)
    for index, element in enumerate(elements, start=1):
        if not isinstance(element, dict):
            raise InputError(f"{where}: entry {index} of \"elements\" must be an object")
        if not allowed.issuperset(element):
            _check_names(f"{where}: entry {index} of \"elements\"", element, allowed)
        _check_values(f"{where}: entry {index} of \"elements\"", element)
        _storms.check_element_soil(element, f"{where}: entry {index} of \"elements\"",
                                   "storms" in project)
        missing = missing_fields(element)
        if missing:
            raise InputError(f"{where}: entry {index} of \"elements\" lacks {', '.join(missing)}")
    _check_element_plan_data(elements, where)


_ELEMENT_NEEDS = frozenset(REQUIRED_ELEMENT_FIELDS)
_SEWER_NEEDS = _ELEMENT_NEEDS | frozenset(REQUIRED_SEWER_FIELDS)


CHECK_LIMITS = {"minCover": "ft", "hglFreeboard": "ft", "minVelocity": "ft/s",
                "maxVelocity": "ft/s"}
MAX_NAME_CHARACTERS = 40


def _check_limits(checks, where):
    """The limits of the report's checks: known names, numbers of 0 or more, in order."""
    if not isinstance(checks, dict):
        raise InputError(f"{where}: \"checks\" must be an object of limits")
    for key, value in checks.items():
        if key not in CHECK_LIMITS:
            raise InputError(f"{where}: \"checks\": unknown limit {excerpt(key)} (the limits are"
                             f" {', '.join(CHECK_LIMITS)})")
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not value >= 0:
            raise InputError(f"{where}: \"checks\": \"{key}\" must be a number of"
                             f" {CHECK_LIMITS[key]}, 0 or more, not {excerpt(value)}")
    if checks.get("minVelocity", 0) > checks.get("maxVelocity", float("inf")):
        raise InputError(f"{where}: \"checks\": \"minVelocity\" is above \"maxVelocity\"")


def _check_element_plan_data(elements, where):
    """Names printable and unique; coordinates x and y (ft) on every element or on none."""
    names, placed = {}, 0
    for index, element in enumerate(elements, start=1):
        label = f"{where}: entry {index} of \"elements\""
        name = element.get("name")
        if name is not None:
            if not (isinstance(name, str) and name.strip() and name.isprintable()
                    and len(name.strip()) <= MAX_NAME_CHARACTERS):
                raise InputError(f"{label}: \"name\" must be printable text of 1 to"
                                 f" {MAX_NAME_CHARACTERS} characters, not {excerpt(name)}")
            if name.strip() in names:
                raise InputError(f"{label}: the name {excerpt(name.strip())} is given to entry"
                                 f" {names[name.strip()]} too")
            names[name.strip()] = index
        if ("x" in element) != ("y" in element):
            raise InputError(f"{label}: give both \"x\" and \"y\" (ft), or neither")
        placed += "x" in element
    if 0 < placed < len(elements):
        raise InputError(f"{where}: {placed} of {len(elements)} elements have coordinates; give"
                         " \"x\" and \"y\" on every element or on none")


def epsg_code(value, where):
    """The EPSG code of a "crs" entry: a positive whole number, or text such as "EPSG:2263"."""
    match = _EPSG.fullmatch(value) if isinstance(value, str) else None
    code = int(match.group(1)) if match else value
    if code.__class__ is not int or not 1 <= code < 2**31:
        raise InputError(f"{where}: \"crs\" must be an EPSG code such as 2263 or \"EPSG:2263\","
                         f" not {excerpt(value)}")
    return code


def missing_fields(element, sewer=None):
    """The required inputs an element's mapping lacks (a None counts as not given); `sewer`
    says whether it has a parent, when its "parent" entry does not."""
    if sewer is None:
        sewer = element.get("parent") is not None
    if (_SEWER_NEEDS if sewer else _ELEMENT_NEEDS) <= element.keys() and (
            None not in element.values()):
        return []
    required = REQUIRED_ELEMENT_FIELDS + (REQUIRED_SEWER_FIELDS if sewer else ())
    return [name for name in required if element.get(name) is None]


def _csv_path(name, project_path):
    """The CSV file a project names, which must lie in the project's folder or below it, so
    that a project received from elsewhere cannot make a script read files outside it.

    The rule holds for the file as resolved: a symlink inside the folder to a file outside it,
    or a linked folder, is refused too.
    """
    shown_project = shown(os.fspath(project_path))
    relative = PurePath(name) if isinstance(name, str) else None
    if relative is None or not name or relative.is_absolute() or relative.anchor:
        raise InputError(f"{shown_project}: \"elementsCsv\" must be a path relative to the"
                         f" project's folder, not {excerpt(name)}", project_path)
    if ".." in relative.parts:
        raise InputError(f"{shown_project}: \"elementsCsv\" may not leave the project's folder",
                         project_path)
    folder = os.path.dirname(os.path.abspath(os.fspath(project_path)))
    path = os.path.join(folder, relative)
    resolved, inside = os.path.realpath(path), os.path.realpath(folder)
    if os.path.commonpath([resolved, inside]) != inside:
        raise InputError(f"{shown_project}: \"elementsCsv\" {excerpt(name)} is a link that leads"
                         " out of the project's folder", project_path)
    return path


def _csv_value(text, field, where):
    if field in ("name", "soilGroup"):
        return text
    pattern = _INTEGER_TEXT if field in _INTEGER_FIELDS else _REAL_TEXT
    if not pattern.fullmatch(text):
        kind = "a whole number" if field in _INTEGER_FIELDS else "a number"
        raise InputError(f"{where}: \"{field}\" must be {kind}, not {excerpt(text)}")
    return int(text) if field in _INTEGER_FIELDS else float(text)


def _bounded_lines(text, name):
    """The lines of a CSV text, refusing one too long to be a row of elements."""
    for number, line in enumerate(io.StringIO(text, newline=""), start=1):
        if len(line) > MAX_CSV_LINE:
            raise InputError(f"{name}:{number}: a line of {len(line)} characters; an element's"
                             f" row has far fewer than {MAX_CSV_LINE}")
        yield line


def read_elements_csv(path):
    """The elements of a CSV file: a header row of field names, one element per row."""
    name = shown(os.fspath(path))
    reader = csv.reader(_bounded_lines(read_text(path), name), strict=True)
    try:
        rows = [(reader.line_num, row) for row in reader if any(cell.strip() for cell in row)]
    except csv.Error as error:
        raise InputError(f"{name}:{reader.line_num}: {shown(error)}", path) from None
    if not rows:
        raise InputError(f"{name}: no header row", path)
    header = [cell.strip() for cell in rows[0][1]]
    duplicates = sorted({field for field in header if header.count(field) > 1})
    if duplicates:
        raise InputError(f"{name}: the header names {', '.join(map(excerpt, duplicates))} twice",
                         path)
    _check_names(f"{name}: header", header,
                 ELEMENT_INPUT_FIELDS + ("parent",) + ELEMENT_PLAN_KEYS + _storms.SOIL_FIELDS)
    elements = []
    for number, row in rows[1:]:
        where = f"{name}:{number}"
        if len(row) != len(header):
            raise InputError(f"{where}: {len(row)} cells where the header has {len(header)}", path)
        elements.append({field: _csv_value(cell.strip(), field, where)
                         for field, cell in zip(header, row) if cell.strip()})
    return elements


def load_project(path, elements_csv=None):
    """The project at `path` as a dict with "title", "system", "elements" and its plan data.

    With `elements_csv`, the elements come from that CSV file instead of the project's.
    """
    project = read_json(path)
    if isinstance(project, dict):
        given = [key for key in ("elements", "elementsCsv") if key in project]
        if len(given) + (elements_csv is not None) > 1:
            raise InputError(f"{shown(os.fspath(path))}: the elements are given more than once"
                             " (\"elements\", \"elementsCsv\" or --elements): give them in one"
                             " place", path)
        if elements_csv is not None:
            project = dict(project, elements=read_elements_csv(elements_csv))
        elif "elementsCsv" in project:
            project = dict(project)
            project["elements"] = read_elements_csv(_csv_path(project.pop("elementsCsv"), path))
    try:
        check_project(project, os.fspath(path))
    except InputError as error:
        error.source = path
        raise
    loaded = {"title": project.get("title", "")}
    loaded.update((key, project[key]) for key in PLAN_KEYS + STORM_KEYS if key in project)
    loaded.update(system=project["system"], elements=project["elements"])
    return loaded


def save_project(path, project):
    """Writes a project dict ({"title": ..., "system": ..., "elements": [...]}) to `path`."""
    check_project(project, os.fspath(path))
    write_json(path, project)
