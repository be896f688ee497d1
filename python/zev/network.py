"""A design project held by the host library, driven from Python.

A Network is one project of libzevproject: read from a project file (Network.from_project) or
built element by element (Network(system=..., elements=...), add(), update()). Every rule of a
project is the library's: a project a script builds is read, checked and designed by the same
code that reads a project file for the zev command, so what the command accepts, a Network
accepts, with the same messages. Elements and parameters go in as entries of the project file
(JSON, by the header's field names: ``groundElev``, ``givenRise``, plus ``parent``, ``name``,
``x``, ``y``, ``soilGroup`` and ``imperviousness``); results come back as zev.Element records,
snake_case attributes with their units in their docstrings and the header's names by subscript.

design() sizes the network for the design storm and runs each check storm on it as designed;
check_storms() gives the check storms' records, suggest() the design assistant's changes. The
outputs (write_results, to_csv, save_project, the profile and write() for every other kind) go
through the library's writer: each file appears whole or not at all, and an output that names an
input of the project is refused.

Used as a context manager, a Network closes its project on exit. Several Networks may be open at
once; one Network may be shared by threads, whose calls take turns on it.

Units are those of the records: inches for conduit sizes and depths, feet for lengths and
elevations (see zev.records).
"""

import csv
import dataclasses
import functools
import io
import json
import numbers
import threading
from typing import NamedTuple, Optional

from . import host as _host
from .errors import ZevError
from .host import DESIGN_STORM, Output
from .input_error import InputError, InputTypeError, excerpt
from .library import Library, default_library, host_library, load_library
from .records import (
    ELEMENT_INPUT_FIELDS, SYSTEM_FIELDS, Element, ManholeSewer, System, SystemParam,
    record_to_dict,
)

__all__ = ["Network", "Storm", "StormResult", "Outcome", "ProfilePoint", "Finding", "Suggestions",
           "Suggestion", "load_project", "save_project"]

# The parameter fields a project gives (totalExcavation is the design's).
_SYSTEM_INPUTS = tuple(name for name in SYSTEM_FIELDS if name != "totalExcavation")


def _locked(method):
    """`method`, run while holding the Network's lock: the handle serves one thread at a time,
    and the strings it returns stay valid only until its next call."""
    @functools.wraps(method)
    def locked(self, *args, **kwargs):
        with self._lock:
            self._require_open()
            return method(self, *args, **kwargs)
    return locked


def _json_value(value):
    """The JSON form of a number type json does not know (numpy's, Fraction, Decimal)."""
    if isinstance(value, numbers.Integral) and not isinstance(value, bool):
        return int(value)
    if isinstance(value, numbers.Real):
        return float(value)
    raise TypeError(value)


def _document(value, where):
    """`value` as the UTF-8 JSON text the library reads. NaN and infinities are written as the
    tokens JSON lacks, for the library to refuse in its own words."""
    try:
        return json.dumps(value, default=_json_value, ensure_ascii=False).encode()
    except (TypeError, ValueError) as error:
        bad = error.args[0] if error.args and not isinstance(error.args[0], str) else value
        raise InputTypeError(f"{where}: {excerpt(bad)} has no JSON form; give numbers and text")\
            from None


def _fields_of(element):
    """The fields of an element given as a dict, a mapping, a dataclass instance or a whole
    ManholeSewer record (its input fields); a field given as None is a field not given."""
    if isinstance(element, ManholeSewer):
        fields = record_to_dict(element, ELEMENT_INPUT_FIELDS)
    elif dataclasses.is_dataclass(element) and not isinstance(element, type):
        fields = dataclasses.asdict(element)
    elif hasattr(element, "items"):
        fields = dict(element.items())
    else:
        raise InputTypeError(f"an element is a dict or a dataclass instance, not"
                             f" {excerpt(element)}")
    return {key: value for key, value in fields.items() if value is not None}


def _resolve_library(library):
    if library is None:
        return default_library()
    if isinstance(library, Library):
        return library
    return load_library(library)


class Storm(NamedTuple):
    """A storm of the project: its name and return period (years)."""

    name: str
    return_period: int


class Outcome(NamedTuple):
    """How a storm's run ended: libzev's result code (0: every analysis ran through) and the id
    of the element the refusing analysis stopped at (None: none, or not known)."""

    code: int
    element: Optional[int]


class Network:
    """A storm sewer design project, held and designed by the host library.

    Network(system=None, elements=(), library=None): an empty project with the parameters
    `system` (SystemParam names; the others zero) and the elements `elements` (dicts or
    dataclasses, see add()). `library` is the libzev to use (a zev.Library, a path, or None for
    the default); the host library is the one found beside it.
    """

    def __init__(self, system=None, elements=(), library=None):
        self._setup(library, lambda host: _host.Project.open_text(host))
        try:
            if system:
                self.set_system(system)
            for element in elements:
                self.add(element)
        except BaseException:
            self.close()
            raise

    def _setup(self, library, opener):
        self._lock = threading.RLock()
        self._project = None
        self._library = _resolve_library(library)
        self._project = opener(host_library(self._library))

    @classmethod
    def from_project(cls, project, library=None, elements_csv=None):
        """A Network holding a project: a project file (a path) or a project dict.

        The file is read by the library as the zev command reads it: its elements from its
        "elements", from the CSV file its "elementsCsv" names, or from `elements_csv` (a path).
        Raises InputError with the message's parts (file, line, column, element, field) for
        anything the command would refuse.
        """
        network = cls.__new__(cls)
        if hasattr(project, "items"):
            text = _document(project, "project")
            elements = None
            if elements_csv is not None:
                with open(elements_csv, "rb") as stream:
                    elements = stream.read()

            def opener(host):
                return _host.Project.open_text(host, text, None, elements, elements_csv)
        else:
            def opener(host):
                return _host.Project.open(host, project, elements_csv)
        network._setup(library, opener)
        return network

    # ---- opening and closing ------------------------------------------------------------------

    def __enter__(self):
        self._require_open()
        return self

    def __exit__(self, *exc_info):
        self.close()
        return False

    def close(self):
        """Closes the project; the Network cannot be used after it. Closing twice is allowed."""
        with self._lock:
            if self._project is not None:
                self._project.close()
                self._project = None

    def __del__(self):
        project = getattr(self, "_project", None)
        if project is not None:
            project.close()

    def _require_open(self):
        if self._project is None:
            raise RuntimeError("the Network is closed")

    @property
    def library(self):
        """The zev.Library (libzev) this Network runs on."""
        return self._library

    @property
    def host_library(self):
        """The zev.library.HostLibrary (libzevproject) that holds the project."""
        return self._project.host if self._project is not None else None

    # ---- parameters ---------------------------------------------------------------------------

    @_locked
    def set_system(self, values=None, /, **fields):
        """Sets parameters by their SystemParam names, as the project's "system" gives them;
        the others keep their values. A zev.records.SystemParam structure is taken whole."""
        if isinstance(values, SystemParam):
            values = record_to_dict(values, _SYSTEM_INPUTS)
        self._update({"system": dict(values or {}, **fields)})

    @_locked
    def update_project(self, **keys):
        """Changes top-level keys of the project ("title", "system", "storms", "checks",
        "project", "engineer", "date", "crs"), by the rules of a project file."""
        self._update(keys)

    def _update(self, keys):
        self._project.json_call("zev_project_update", document=_document(keys, "project"))

    @_locked
    def system(self):
        """The parameter block as a zev.System: after a design, as the design storm ran it
        (total_excavation in cu ft), else as the project gives it."""
        storm = DESIGN_STORM if self._project.has_run(DESIGN_STORM) else None
        return System(record_to_dict(self._project.system(storm), SYSTEM_FIELDS))

    # ---- elements -----------------------------------------------------------------------------

    @_locked
    def add(self, element, parent=None):
        """Adds an element, after the last: a dict, a mapping or a dataclass of the project
        file's keys for an entry of "elements" (ManholeSewer input names, "parent", "name", "x"
        and "y" in ft, "soilGroup" and "imperviousness"), or a zev.records.ManholeSewer record
        (its input fields). `parent` is the id of the downstream element, in place of a
        "parent" entry; the outfall has none. A field given as None is not given.

        The entry is read and checked by the library as an entry of a project file; the rules
        of the whole network (one outfall, parents that exist, no loop) apply at design.
        Raises InputError naming the element and the field.
        """
        fields = _fields_of(element)
        if parent is not None:
            if fields.get("parent", parent) != parent:
                raise InputError(f"element {excerpt(fields.get('id'))}: parent given as"
                                 f" {excerpt(parent)} and {excerpt(fields['parent'])}")
            fields["parent"] = parent
        document = _document(fields, f"element {excerpt(fields.get('id'))}")
        index = _host.ctypes.c_int32()
        self._project.call("zev_project_add_element", document, len(document),
                           _host.ctypes.byref(index))

    @_locked
    def update(self, element_id, /, **fields):
        """Changes fields of an element by the rules of an entry of "elements" (including
        "parent"); a field given as None is removed, as if it had never been given."""
        self._project.json_call("zev_project_set_element", self._index(element_id),
                                document=_document(fields, f"element {element_id}"))

    @_locked
    def remove(self, element_id):
        """Removes an element; the elements after it move up by one."""
        self._project.call("zev_project_remove_element", self._index(element_id))

    def _index(self, element_id):
        if not isinstance(element_id, numbers.Integral) or isinstance(element_id, bool):
            raise InputTypeError(f"an element id is an integer, not {excerpt(element_id)}")
        index = _host.ctypes.c_int32()
        self._project.call("zev_project_element_index", int(element_id),
                           _host.ctypes.byref(index))
        return index.value

    def _count(self):
        return self._project.count("zev_project_element_count")

    def _parents(self):
        """The parent id of every element (None for the outfall), in project order, and their
        input records."""
        entries = [self._project.element(index) for index in range(self._count())]
        zero = any(record.id == 0 for record, _ in entries)
        parents = [self._parent(index, parent, zero) for index, (_, parent) in enumerate(entries)]
        return parents, [record for record, _ in entries]

    def _parent(self, index, parent, zero):
        """The library gives the outfall's parent as 0, which is also the parent of an element
        draining to an element whose id is 0 (`zero`): only then is the entry itself read."""
        if parent != 0:
            return parent
        return self._entry_parent(index) if zero else None

    def _entry_parent(self, index):
        return json.loads(self._project.text("zev_project_element_text", index)).get("parent")

    def _records(self, storm):
        """Every element's record after the storm's run, or as given before any design."""
        parents, inputs = self._parents()
        if storm == DESIGN_STORM and not self._project.has_run(DESIGN_STORM):
            return parents, inputs
        return parents, [self._project.result(storm, index) for index in range(len(inputs))]

    @_locked
    def element(self, element_id):
        """The element's record as a zev.Element: after a design its results (the fields no
        analysis reached as given), before one its inputs. Attributes in snake_case (``up_hgl``,
        ft; ``normal_state.depth``, in) or the header's names by subscript (``["upHgl"]``)."""
        index = self._index(element_id)
        record, parent = self._project.element(index)
        parent = self._parent(index, parent, parent == 0 and self._has_element_zero())
        if self._project.has_run(DESIGN_STORM):
            record = self._project.result(DESIGN_STORM, index)
        return Element(record_to_dict(record), parent)

    def _has_element_zero(self):
        index = _host.ctypes.c_int32()
        return self._project.result_of("zev_project_element_index", 0,
                                       _host.ctypes.byref(index)) == _host.OK

    @_locked
    def results(self):
        """Every element's record as a zev.Element, in project order (see element())."""
        parents, records = self._records(DESIGN_STORM)
        return [Element(record_to_dict(r), p) for r, p in zip(records, parents)]

    elements = results

    @property
    def ids(self):
        """The element ids, in project order."""
        with self._lock:
            self._require_open()
            return [self._project.element(index)[0].id for index in range(self._count())]

    @_locked
    def parent(self, element_id):
        """The id of the element's downstream element, None for the outfall."""
        return self.element(element_id).parent

    @_locked
    def inputs(self, element_id):
        """The element as an entry of the project's "elements", in the project file's keys:
        every input given, "parent", "name", plan coordinates and soil."""
        return json.loads(self._project.text("zev_project_element_text",
                                             self._index(element_id)))

    @_locked
    def name(self, element_id):
        """The element's name as the project gives it, None when it has none."""
        return self.inputs(element_id).get("name")

    def __len__(self):
        with self._lock:
            self._require_open()
            return self._count()

    def __repr__(self):
        if self._project is None:
            return "<zev.Network, closed>"
        return f"<zev.Network, {len(self)} elements>"

    # ---- design and storms --------------------------------------------------------------------

    @_locked
    def check(self):
        """Checks the network without designing it (one outfall, unique ids, parents that exist,
        no loop) and returns the line zev check prints. Raises InputError."""
        self._project.call("zev_project_check")
        return self._project.output(Output.CHECK).decode()

    def _design(self):
        """Designs; returns the refusal of a check storm (or None) and raises that of the design
        storm, or of the project."""
        result = self._project.result_of("zev_project_design")
        if result == _host.OK:
            return None
        refusal = self._project.refusal(result)
        if result != _host.DESIGN_REFUSED or self._project.outcome(DESIGN_STORM)[0] != 0:
            raise refusal
        return refusal

    @_locked
    def design(self):
        """Sizes the network for the design storm, then runs each check storm on it as designed.

        Raises ZevError when libzev refuses the design storm: the message names the element,
        the analysis and the code, and the records (element(), results()) hold what the
        analyses reached. A refused check storm shows in check_storms().
        """
        self._design()

    @_locked
    def outcome(self, storm=DESIGN_STORM):
        """How the storm's last run ended (0: the design storm; s: check storm s), as an
        Outcome; UsageError when it has not been run."""
        code, stopped = self._project.outcome(storm)
        return Outcome(code, None if stopped < 0 else self._project.element(stopped)[0].id)

    @property
    def storms(self):
        """The project's storms as Storm tuples, the design storm first; empty for a project
        without "storms", whose one storm is the parameter block's."""
        with self._lock:
            self._require_open()
            return tuple(self._storm(s) for s in range(self._project.count(
                "zev_project_storm_count")))

    def _storm(self, storm):
        return Storm(self._project.text("zev_project_storm_name", storm),
                     self._project.count("zev_project_storm_return_period", storm))

    @_locked
    def set_storms(self, storms, design_storm=None):
        """Sets the project's "storms" (entries as a project file gives them) and the name of
        the one that sizes, which may be left out when there is one."""
        keys = {"storms": list(storms)}
        if design_storm is not None:
            keys["designStorm"] = design_storm
        self._update(keys)

    @_locked
    def check_storms(self):
        """Designs the network, then gives each check storm's run on it as designed:
        {storm name: StormResult}, in the project's order. A check storm libzev refuses holds a
        ZevError in `error` and the records its analyses reached; the others run all the same.
        Raises ZevError when the design storm itself is refused."""
        refusal = self._design()
        parents, _ = self._parents()
        results = {}
        for storm in range(1, self._project.count("zev_project_storm_count")):
            code, stopped = self._project.outcome(storm)
            records = [self._project.result(storm, index) for index in range(len(parents))]
            error = None
            if code != 0:
                element = None if stopped < 0 else records[stopped].id
                if refusal is not None and (refusal.code, refusal.element) == (code, element):
                    error, refusal = refusal, None
                else:  # the message of a design names one refused storm
                    error = ZevError(f"check storm {self._storm(storm).name!r}: libzev result"
                                     f" code {code} at element {element}", code=code,
                                     element=element)
            results[self._project.text("zev_project_storm_name", storm)] = StormResult(
                self._storm(storm),
                System(record_to_dict(self._project.system(storm), SYSTEM_FIELDS)),
                [Element(record_to_dict(r), p) for r, p in zip(records, parents)], error)
        return results

    # ---- the design assistant -----------------------------------------------------------------

    @_locked
    def suggest(self):
        """The design assistant: where libzev refuses a sewer of the design storm, the smallest
        change of the kinds a designer makes (a drop at its outlet, ft; a flatter or steeper
        slope; the next standard size, in), made on a copy of the inputs, until the design
        completes or no change helps. Returns a Suggestions; the Network's inputs stay as they
        were."""
        result = self._project.result_of("zev_project_suggest")
        if result not in (_host.OK, _host.DESIGN_REFUSED):
            raise self._project.refusal(result)
        text, proposals, inputs = self._project.write(
            [(Output.SUGGESTIONS, None, None), (Output.SUGGESTIONS_JSON, None, None),
             (Output.PROJECT, None, None)])
        revised = None
        if result == _host.OK:
            revised = json.loads(self._project.output(Output.REVISED_PROJECT))
        return Suggestions(self, result == _host.OK, text.decode(), json.loads(proposals),
                           json.loads(inputs), revised)

    # ---- outputs ------------------------------------------------------------------------------

    @_locked
    def write(self, *outputs):
        """Writes outputs in one run of the library's writer: each a (zev.Output kind, path) or
        (kind, path, option) pair, path "-" for standard output. Nothing is written when any is
        refused: UsageError for an output naming an input of the project or another output's
        file, OutputError for one that cannot be created, ZevError for a refused design (which
        writes the report, and after a refused check storm the table). The project is designed
        first when it has not been."""
        self._project.write([(kind, path, option[0] if option else None)
                             for kind, path, *option in outputs])

    @_locked
    def write_results(self, path):
        """Writes every field of every record as `zev design --json` does (the check storms'
        under "checkStorms"), whole or not at all; never over an input of the project."""
        self._project.write([(Output.JSON, path, None)])

    @_locked
    def to_csv(self, path):
        """Writes the results table as `zev design --csv` does: one row per sewer."""
        self._project.write([(Output.CSV, path, None)])

    @_locked
    def results_document(self):
        """The results as write_results() writes them, as a dict."""
        return json.loads(self._project.output(Output.JSON))

    @_locked
    def checks(self):
        """The design's findings against the project's "checks" limits, as the library writes
        them (ZEV_OUTPUT_CHECKS_JSON, the "checks" of write_results()): Finding tuples in
        drainage order, each check storm's freeboard after the design storm's. The project is
        designed first when it has not been."""
        document = json.loads(self._project.output(Output.CHECKS_JSON))
        return [Finding.from_json(entry) for entry in document["checks"]]

    @_locked
    def cost(self):
        """The cost estimate as a dict (ZEV_OUTPUT_COST_JSON): "pipe" lengths by material and
        size, "excavation" in cu yd, "manholes" and "manholeDepths"; with the project's "costs"
        also unit prices, amounts, "subtotal", "contingency", "total" and "complete". The
        project is designed first when it has not been."""
        return json.loads(self._project.output(Output.COST_JSON))["cost"]

    @_locked
    def to_project(self):
        """The inputs, changes included, as a project dict the zev command can run."""
        return json.loads(self._project.output(Output.PROJECT))

    @_locked
    def save_project(self, path):
        """Writes to_project() to `path`, whole or not at all; never over an input."""
        self._project.write([(Output.PROJECT, path, None)])

    @_locked
    def set_profile(self, start=None, width=0, height=0):
        """The path the profile outputs draw: from the element `start` names (its name, else
        its id; None: the longest path) down to the outfall; the picture `width` by `height` px
        (PNG) or pt (SVG), 0 for the library's own size."""
        self._project.call("zev_project_set_profile", None if start is None
                           else str(start).encode(), width, height)

    @_locked
    def profile(self, start=None):
        """The hydraulic profile of the path from the element `start` names (its name, else its
        id; None: the longest path) down to the outfall, as ProfilePoint tuples, outfall first."""
        self.set_profile(start)
        text = self._project.output(Output.PROFILE_CSV)
        return [ProfilePoint.from_row(row) for row in
                csv.DictReader(io.StringIO(text.decode(), newline=""))]

    @_locked
    def write_profile(self, path, start=None):
        """Writes the profile() as CSV, one row per manhole from the outfall up."""
        self.set_profile(start)
        self._project.write([(Output.PROFILE_CSV, path, None)])

    @_locked
    def set_verbose(self, verbose=True):
        """Warnings and progress of long designs on standard error, as the zev command prints
        them; off when a Network is made."""
        self._project.call("zev_project_set_verbose", int(bool(verbose)))

    @_locked
    def set_jobs(self, jobs=0):
        """The worker processes the trees of a project of several outfalls are designed in:
        0 for every core, 1 (when a Network is made) for one tree after another in this
        process. The results do not depend on it."""
        self._project.call("zev_project_set_jobs", int(jobs))

    def results_frame(self):
        """The results as a pandas DataFrame: one row per element, indexed by id, in project
        order; columns "parent" and "name", then every field in snake_case with its unit
        (``up_hgl_ft``, ``normal_state_depth_in``). Needs pandas."""
        from .frame import results_frame
        with self._lock:
            self._require_open()
            return results_frame(self.results(), self._names())

    def _names(self):
        """The elements' names (None where an element has none), in project order."""
        return [json.loads(self._project.text("zev_project_element_text", index)).get("name")
                for index in range(self._count())]


@dataclasses.dataclass(repr=False)
class StormResult:
    """One check storm's run on the network as designed: `storm` (a Storm), `system` (the
    parameter block after the run), `elements` (every element's zev.Element, in project order)
    and `error`, the ZevError that stopped the run, if one did."""

    storm: Storm
    system: System
    elements: list
    error: Optional[ZevError] = None

    @property
    def name(self):
        return self.storm.name

    @property
    def return_period(self):
        """Years."""
        return self.storm.return_period

    def __repr__(self):
        outcome = f"refused: {self.error}" if self.error else "ran through"
        return f"<zev.StormResult {self.name} ({self.return_period}-year): {outcome}>"


class Finding(NamedTuple):
    """One finding of the design's checks: the element (its id and name), the check ("surcharge",
    "freeboard", "jump", "size", "velocity", "slope", "cover", "givenSize"), where it applies
    ("upper end", "lower end", "manhole", "sewer", "outlet manhole"), the quantity measured, its
    value and the limit in `unit` (ft, ft/s, ft/ft, in), and the figures behind it."""

    id: int
    name: Optional[str]
    check: str
    title: str
    where: str
    quantity: str
    value: float
    limit: float
    unit: str
    note: str
    storm: Optional[str]     # None: the design storm
    governs: Optional[bool]  # freeboard: whether its grade line is the one checks.freeboardOn names

    @classmethod
    def from_json(cls, entry):
        """A finding from an entry of the library's "checks" array."""
        return cls(entry["id"], entry.get("name"), entry["check"], entry["title"], entry["where"],
                   entry["quantity"], entry["value"], entry["limit"], entry["unit"],
                   entry["note"], entry.get("storm"), entry.get("governs"))


class ProfilePoint(NamedTuple):
    """One manhole of a profile, and the sewer leaving it downstream (none at the outfall)."""

    id: int
    name: Optional[str]
    station: float                 # ft from the outfall along the sewers
    ground_elev: float             # ft
    up_invert: float               # ft, the invert of the sewer leaving the manhole
    down_invert: Optional[float]   # ft, that sewer's invert at its downstream end
    rise: float                    # in, the size in use
    span: float                    # in
    design_flow: float             # cfs
    up_hgl: float                  # ft, the water level in the manhole
    down_hgl: Optional[float]      # ft
    up_egl: float                  # ft
    down_egl: Optional[float]      # ft

    @classmethod
    def from_row(cls, row):
        """A point from a row of the profile CSV, whose columns carry the units in their names;
        an empty cell (the outfall's sewer) is None."""
        values = list(row.values())
        numbers_ = [None if cell == "" else float(cell) for cell in values[2:]]
        return cls(int(values[0]), values[1] or None, *numbers_)


def _camel(name):
    head, *rest = name.split("_")
    return head + "".join(word.capitalize() for word in rest)


class Suggestion:
    """One refused sewer, as the assistant's JSON gives it, every field by attribute in
    snake_case or by its own key: ``element`` (id) and ``name``, the analysis that refused it
    (``call``), ``code`` and its ``meaning``, ``reason`` (why, with the figures), ``change`` (the
    change in words; None where none helps, and ``no_change`` says what stands in the way) and
    ``effect`` (``up_cover_ft``, ``down_cover_ft``: ft, and ``excavation_cu_ft``: cu ft, each
    (before, after); ``raised_upstream``, ``least_cover_upstream_ft``)."""

    __slots__ = ("_fields",)

    def __init__(self, fields):
        self._fields = fields

    def __getattr__(self, name):
        fields = object.__getattribute__(self, "_fields")
        for key in (name, _camel(name)):
            if key in fields:
                value = fields[key]
                return Suggestion(value) if isinstance(value, dict) else value
        raise AttributeError(name)

    def __getitem__(self, key):
        return self._fields[key]

    def to_dict(self):
        return dict(self._fields)

    def __repr__(self):
        return f"<zev.Suggestion {self._fields!r}>"


class Suggestions:
    """What the assistant found: `suggestions` (Suggestion, in the order the refusals were met),
    whether the revised inputs design without a refusal (`completes`), the session as
    `zev design --suggest` prints it (str()), and, when it completes, the revised project
    (revised_project(), write_project())."""

    def __init__(self, network, completes, text, proposals, inputs, revised):
        self.completes = completes
        self._network, self._text, self._inputs, self._revised = network, text, inputs, revised
        self.document = proposals  # the assistant's JSON, as the library writes it
        listed = proposals.get("suggestions", []) if isinstance(proposals, dict) else proposals
        self.suggestions = [Suggestion(entry) for entry in listed]

    def revised_project(self):
        """The project with the assistant's changes, as a dict; None when the design does not
        complete with them."""
        return None if self._revised is None else json.loads(json.dumps(self._revised))

    @property
    def changes(self):
        """{element id: {key: new value}} of every element the changes touch."""
        if self._revised is None:
            return {}
        before = {e.get("id"): e for e in self._inputs.get("elements", [])}
        changed = {}
        for entry in self._revised.get("elements", []):
            old = before.get(entry.get("id"), {})
            fields = {k: v for k, v in entry.items() if old.get(k) != v}
            if fields:
                changed[entry.get("id")] = fields
        return changed

    def write_project(self, path):
        """Writes the revised project to `path` through the library's writer: whole or not at
        all, and never over an input of the project. Needs the Network still open and unchanged
        since suggest()."""
        self._network.write((Output.REVISED_PROJECT, path))

    def __str__(self):
        return self._text

    def __repr__(self):
        state = "completes" if self.completes else "still stops"
        return f"<zev.Suggestions, {len(self.suggestions)} refusals, {state}>"


def load_project(path, elements_csv=None, library=None):
    """The project file at `path` as a dict, read and checked by the library as the zev command
    reads it (its elements inline, whatever file they came from)."""
    with Network.from_project(path, library, elements_csv) as network:
        return network.to_project()


def storms_from_atlas14(path, return_periods=None, relation="table", fit_range=None,
                        library=None):
    """The storms of a NOAA Atlas 14 point precipitation-frequency estimate (the CSV file NOAA's
    server writes) as a project's "storms": a list of dicts, named "10-year" and so on, that
    Network.set_storms() and a project file take as they are.

    `return_periods`: years (None: 2, 10, 25 and 100). `relation`: "table" for the seven-point
    table, interpolated in log-log between Atlas 14's durations, or "formula" for
    i = idfCoeff1 / (t + idfTimeOffset)^idfExponent fitted to the durations within `fit_range`
    ((shortest, longest) min; None: 5 to 120). Read by the host library as zev storms reads it.
    """
    periods = None if return_periods is None else ",".join(str(int(n)) for n in return_periods)
    span = None if fit_range is None else ",".join(repr(float(t)) for t in fit_range)
    host = host_library(_resolve_library(library))
    _, document = _host.Project.storms_from_atlas14(host, path, periods, relation, span)
    return json.loads(document)["storms"]


def save_project(path, project, library=None):
    """Writes a project dict to `path` as a project file, once the library has read and checked
    it; whole or not at all."""
    with Network.from_project(project, library) as network:
        network.save_project(path)
