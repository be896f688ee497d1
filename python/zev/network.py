"""A sewer network held by the library, driven from Python.

The library keeps one calculation state per process: one parameter block and one tree of
elements rooted at the outfall. A Network is the Python side of that state. Used as a context
manager it initializes the state on entry and finalizes it on exit; while one Network is open a
second one is refused, because both would write into the same single state.

Elements are given as dicts or dataclass instances whose names are the ManholeSewer fields of
the C header (``id``, ``groundElev``, ``givenRise`` ...), plus ``parent``, the id of the
downstream element; the outfall is the one element without a parent. They may be added in any
order: the library needs every element after its downstream one, so the binding holds back an
element until its parent is in the tree, and keeps siblings in the order they were added (the
analyses sum over upstream elements in that order).

The Network keeps every element's inputs. The library's records are both inputs and results and
some analyses change inputs in place (sizing turns a supplied crown elevation into an invert,
backwater raises small loss coefficients), so a design is never run twice on the same tree:
design() rebuilds the tree from the inputs first, and a changed input (update()) takes effect by
the same rebuild. That is what makes "change a size, design again" give the same result as a
fresh run with the changed size.

Results come back as zev.Element records (element(), results()): snake_case attributes with
their units in their docstrings, the header's names by subscript. One lock, held through every
call on the library's state, lets threads share a Network: their calls take turns.

With storms (zev.storms), design() sizes for the design storm and check_storms() runs the
others on the network as designed; suggest() is the design assistant (zev.assistant), which
proposes the changes that get a refused design through without changing the inputs.

Units are those of the records: inches for conduit sizes and depths, feet for lengths and
elevations (see zev.records).
"""

import collections
import contextlib
import ctypes
import dataclasses
import functools
import os
import threading

from . import project as _project
from . import results_table as _table
from . import assistant as _assistant
from . import stopping_element as _stopping
from . import storms as _storms
from . import errors as _codes
from .errors import NetworkBusyError, ZevError
from .input_error import InputError, InputTypeError, excerpt, shown
from .library import Library, default_library, load_library
from .results_json import write_results_json
from .records import (
    ELEMENT_INPUT_FIELDS, SYSTEM_FIELDS, SYSTEM_INPUT_FIELDS, ManholeSewer, SystemParam,
    Element, System, as_double, as_int32, record_from_mapping, record_to_dict,
)

__all__ = ["Network"]

_ELEMENT_INPUTS = frozenset(ELEMENT_INPUT_FIELDS)
_PLAN_KEYS = ("name", "x", "y")  # an element's plan data, kept by the host
_SYSTEM_INPUTS = frozenset(SYSTEM_INPUT_FIELDS)

_ADD = "zev_addManholeSewer"
_GET = "zev_getManholeSewer"

# The analyses in the order a design runs them: (method name, export).
_ANALYSES = (
    ("calc_local_contributions", "zev_calcLocalContrib"),
    ("size_sewers", "zev_sizeSewers"),
    ("calc_backwater", "zev_calcBackwater"),
    ("calc_excavation", "zev_calcExcavaton"),
)

_open_lock = threading.Lock()
_open_network = None  # the Network that holds the library's state, if any

# Held through every call that reads or changes the library's one calculation state, and the
# Python side of it: ctypes lets go of the interpreter lock during each call into the library, so
# two threads sharing a Network would otherwise interleave a rebuild with a design.
_state_lock = threading.RLock()


def _holding_state(method):
    """`method`, run while holding the lock on the library's calculation state."""
    @functools.wraps(method)
    def locked(self, *args, **kwargs):
        with _state_lock:
            return method(self, *args, **kwargs)
    return locked


class _Element:
    """The inputs of one element as the host gave them: its record, its parent's id and its
    plan data (name, x and y), which the host keeps and the library never sees."""

    __slots__ = ("parent", "record", "plan")

    def __init__(self, parent, record, plan=None):
        self.parent = parent  # None for the outfall
        self.record = record
        self.plan = plan      # None, or a dict of some of "name", "x" (ft), "y" (ft)


def _fields_of(element):
    """The field mapping of a dict, a mapping or a dataclass instance."""
    if element.__class__ is dict:
        return dict(element)
    if dataclasses.is_dataclass(element) and not isinstance(element, type):
        return dataclasses.asdict(element)
    if hasattr(element, "items"):
        return dict(element.items())
    raise InputTypeError(f"an element is a dict or a dataclass instance, not {excerpt(element)}")


def _plan_data(fields):
    """Takes the plan data (name, x, y) out of an element's fields; None when there is none."""
    if "name" not in fields and "x" not in fields and "y" not in fields:
        return None
    plan = {key: fields.pop(key) for key in _PLAN_KEYS if key in fields}
    label = f"element {excerpt(fields.get('id'))}"
    name = plan.get("name")
    if name is not None and not (isinstance(name, str) and name.strip() and name.isprintable()
                                 and len(name.strip()) <= _project.MAX_NAME_CHARACTERS):
        raise InputError(f"{label}: a name is printable text of 1 to"
                         f" {_project.MAX_NAME_CHARACTERS} characters, not {excerpt(name)}")
    if name is not None:
        plan["name"] = name.strip()
    for axis in ("x", "y"):
        if axis in plan:
            plan[axis] = as_double(plan[axis], f"{label}.{axis}")
    return plan


def _resolve_library(library):
    if library is None:
        return default_library()
    if isinstance(library, Library):
        return library
    return load_library(library)


def _figures(code, record):
    """The figures of the stopping element that show what its code is about."""
    if code == _codes.ZEV_LOCAL_FLOW_WITHOUT_INTENSITY:
        return (f"givenLocalFlow {record.givenLocalFlow:g} cfs over caFactor1 x caFactor2 ="
                f" {record.caFactor1 * record.caFactor2:g}")
    if code == _codes.ZEV_DESIGN_FLOW_WITHOUT_INTENSITY:
        return f"givenDesignFlow {record.givenDesignFlow:g} cfs"
    if code == _codes.ZEV_SIZE_ABSENT:
        return f"design flow {record.designFlow:g} cfs"
    return None


class Network:
    """A storm sewer network, designed by the library.

    Network(system=None, elements=(), library=None): `system` maps SystemParam field names to
    values (the others are zero), `elements` is an iterable of element dicts or dataclasses, and
    `library` is a zev.Library, a path to the shared library, or None for the default.

    Elements and parameters may be given before the Network is opened; they are handed to the
    library on entry. Results can be read only while the Network is open.
    """

    def __init__(self, system=None, elements=(), library=None):
        self._library_choice = library
        self._library = None
        self._system = SystemParam()
        self._inputs = {}    # id -> _Element, in the order the elements were added
        self._children = {}  # parent id -> ids of its upstream elements, in order of addition
        self._held = set()   # ids of the elements in the library's tree
        self._stale = True   # the library's tree does not reflect the inputs
        self._ran = set()    # analyses run on the tree since it was built
        self._open = False
        self.title = None    # the project's title, when it came from a project file
        self._source = None  # the project file it came from
        self.info = {}       # the project's plan data: project, engineer, date, crs, checks
        self._soil = {}      # id -> (soil group, impervious percent), in place of caFactor1
        self._storms = ()    # zev.storms.Storm, in the order given
        self._design_storm = None  # the name of the storm that sizes
        if system:
            self.set_system(system)
        for element in elements:
            self.add(element)

    # ---- opening and closing --------------------------------------------------------------

    @_holding_state
    def __enter__(self):
        global _open_network
        with _open_lock:
            if _open_network is not None:
                which = "this Network is" if _open_network is self else "another Network is"
                raise NetworkBusyError(
                    f"{which} already open: the zev library holds one network per process, and"
                    " a second would overwrite the first; leave the open Network's with-block"
                    " before opening another")
            _open_network = self
        try:
            self._library = _resolve_library(self._library_choice)
            self._rebuild()
        except BaseException:
            self._release()
            raise
        self._open = True
        return self

    @_holding_state
    def __exit__(self, *exc_info):
        self._release()
        return False

    def _release(self):
        global _open_network
        if self._library is not None:
            self._library.zev_finialize()
        self._open = False
        self._held.clear()
        self._stale = True
        with _open_lock:
            if _open_network is self:
                _open_network = None

    def _require_open(self):
        if not self._open:
            raise RuntimeError("the Network is not open; use it as `with Network(...) as net:`")

    @property
    def library(self):
        """The zev.Library this Network runs on (None until it is opened)."""
        return self._library

    # ---- parameters -----------------------------------------------------------------------

    @_holding_state
    def set_system(self, values=None, /, **fields):
        """Sets system parameters by their SystemParam names; the others keep their values.

        A zev.records.SystemParam structure is taken whole. Takes effect at once when the
        Network is open: each analysis reads the parameters at the moment it runs.
        """
        if isinstance(values, SystemParam) and not fields:
            self._system = SystemParam.from_buffer_copy(values)
        else:
            changes = dict(values or {}, **fields)
            self._system = record_from_mapping(SystemParam, changes, "system", base=self._system,
                                               allowed=_SYSTEM_INPUTS)
        if self._open:
            self._library.zev_setSystemParam(ctypes.byref(self._system))

    @_holding_state
    def system(self):
        """The library's parameter block as a zev.System (total_excavation, cu ft, after a
        design), by snake_case attribute or by the header's names."""
        self._require_open()
        block = SystemParam()
        self._library.zev_getSystemParam(ctypes.byref(block))
        return System(record_to_dict(block, SYSTEM_FIELDS))

    # ---- elements -------------------------------------------------------------------------

    @_holding_state
    def add(self, element, parent=None):
        """Adds an element from a dict or a dataclass of input fields (ManholeSewer names).

        The downstream element's id comes from `parent` or from the element's own "parent"
        entry; the outfall has neither. A field given as None counts as not given. Every element
        needs "id" and "groundElev" (ft), every sewer also "length" (ft), "slope" (ft/ft),
        "upInvert" (ft), "invertGiven" and "manningN"; results (such as "rise", where "givenRise"
        is meant) are refused. A zev.records.ManholeSewer structure is taken whole, results
        included, as a C host would hand it over.

        Raises ZevError (code 3) for an id already added, InputError for a second outfall, a
        misnamed, missing or unusable field.
        """
        if isinstance(element, ManholeSewer):
            record, given, plan, soil = ManholeSewer.from_buffer_copy(element), None, None, None
        else:
            fields = _fields_of(element)
            if fields.get("id") is None:
                raise InputError(f"an element needs an 'id': {excerpt(element)}")
            given = fields.pop("parent", None)
            plan = _plan_data(fields)
            element_id = fields["id"]
            label = f"element {element_id if element_id.__class__ is int else excerpt(element_id)}"
            soil = self._take_soil(fields, label)
            record = record_from_mapping(ManholeSewer, fields, label, allowed=_ELEMENT_INPUTS)
            missing = _project.missing_fields(fields, sewer=(parent if given is None else given)
                                              is not None)
            if missing:
                raise InputError(f"{label} lacks {', '.join(missing)}")
        if parent is not None and given is not None and parent != given:
            raise InputError(f"element {record.id}: parent given as {excerpt(parent)} and"
                             f" {excerpt(given)}")
        parent = parent if parent is not None else given
        if parent is not None:
            parent = as_int32(parent, f"element {record.id}.parent")
        if record.id in self._inputs:
            raise ZevError(3, _ADD, element=record.id)
        if parent is None and self._outfall() is not None:
            raise InputError(
                f"element {record.id} has no parent, but element {self._outfall()} is already"
                " the outfall; every other element names its downstream element in 'parent'")
        self._inputs[record.id] = _Element(parent, record, plan)
        if soil is not None:
            self._soil[record.id] = soil
        self._children.setdefault(parent, []).append(record.id)
        if self._open and not self._stale and (parent is None or parent in self._held):
            self._attach(record.id)

    @_holding_state
    def update(self, element_id, /, **fields):
        """Changes inputs of an element (including "parent"); takes effect at the next design.

        The library cannot change a record it holds, so the change marks the tree for a
        rebuild from the inputs, which design() and the single analyses do first.
        """
        if element_id not in self._inputs:
            raise ZevError(3, _GET, element=element_id)
        if "id" in fields and fields["id"] != element_id:
            raise InputError(f"element {element_id}: an element's id cannot change")
        entry = self._inputs[element_id]
        if "parent" in fields:
            parent = fields.pop("parent")
            if parent is not None:
                parent = as_int32(parent, f"element {element_id}.parent")
            if parent is None and entry.parent is not None and self._outfall() is not None:
                raise InputError(f"element {element_id}: the network already has an outfall")
            self._children[entry.parent].remove(element_id)
            self._children.setdefault(parent, []).append(element_id)
            entry.parent = parent
        if element_id in self._soil and fields.get("caFactor1") is not None:
            raise _storms.soil_with_coefficient(f"element {element_id}")
        entry.record = record_from_mapping(ManholeSewer, fields, f"element {element_id}",
                                           base=entry.record, allowed=_ELEMENT_INPUTS)
        self._stale = True

    def _outfall(self):
        roots = self._children.get(None)
        return roots[0] if roots else None

    def _attach(self, element_id):
        """Hands an element to the library, then every held-back element upstream of it."""
        add, copy, mark = self._library.zev_addManholeSewer, ManholeSewer.from_buffer_copy, \
            _stopping.mark_unreached
        inputs, children, held = self._inputs, self._children, self._held
        queue = collections.deque([element_id])
        while queue:
            current = queue.popleft()
            entry = inputs[current]
            record = copy(entry.record)
            mark(record)
            code = add(0 if entry.parent is None else entry.parent, ctypes.byref(record))
            if code != 0:
                self._stale = True
                raise ZevError(code, _ADD, element=current)
            held.add(current)
            upstream = children.get(current)
            if upstream:
                queue.extend(child for child in upstream if child not in held)

    def _rebuild(self):
        """A fresh library state holding the parameters and every connected element."""
        library = self._library
        library.zev_finialize()
        library.zev_initialize()
        library.zev_setSystemParam(ctypes.byref(self._system))
        self._held.clear()
        self._ran.clear()
        self._stale = False
        outfall = self._outfall()
        if outfall is not None:
            self._attach(outfall)

    def _sync(self):
        """Makes the library's tree match the inputs; raises for elements it cannot hold."""
        self._require_open()
        if self._stale:
            self._rebuild()
        if len(self._held) == len(self._inputs):
            return
        orphan = next(i for i in self._inputs if i not in self._held)
        parent = self._inputs[orphan].parent
        if self._outfall() is None:
            raise ZevError(2, _ADD, element=orphan,
                           detail="the network has no outfall (an element without a parent)")
        if parent not in self._inputs:
            raise ZevError(4, _ADD, element=orphan, detail=f"its parent {parent} was never added")
        raise ZevError(4, _ADD, element=orphan,
                       detail=f"its parent {parent} does not drain to the outfall"
                              " (the parent links form a loop)")

    # ---- analyses -------------------------------------------------------------------------

    def _run(self, export):
        self._sync()
        code = getattr(self._library, export)()
        located = export in _stopping.REACHED_FIELDS and export not in self._ran
        self._ran.add(export)
        if code == 0:
            return
        element = detail = None
        if located and code != _codes.ZEV_EMPTY_NETWORK:
            records = {i: self._record(i) for i in self._held}
            element = _stopping.stopping_element(export, records, self._walk_order())
            if element is not None:
                detail = _figures(code, records[element])
        raise ZevError(code, export, element=element, detail=detail)

    def _walk_order(self):
        def upstream(element):
            return [c for c in self._children.get(element, ()) if c in self._held]
        return _stopping.parent_first(self._outfall(), upstream)

    @_holding_state
    def calc_local_contributions(self):
        """Local peak flows of every catchment (zev_calcLocalContrib)."""
        self._run("zev_calcLocalContrib")

    @_holding_state
    def size_sewers(self):
        """Design flows, sewer sizes and flow states (zev_sizeSewers)."""
        self._run("zev_sizeSewers")

    @_holding_state
    def calc_backwater(self):
        """Hydraulic and energy grade lines from the outfall upstream (zev_calcBackwater)."""
        self._run("zev_calcBackwater")

    @_holding_state
    def calc_excavation(self):
        """Trenches and excavation volumes (zev_calcExcavaton)."""
        self._run("zev_calcExcavaton")

    @_holding_state
    def design(self):
        """Runs the four analyses in order on a tree freshly built from the inputs.

        Raises ZevError at the first analysis that fails; the elements it reached keep their
        new results and can still be read.
        """
        self._require_open()
        with self._design_storm_inputs():
            self._run_analyses()

    def _run_analyses(self):
        if self._ran:  # the analyses change records in place: a tree they ran on is rebuilt
            self._stale = True
        for method, _ in _ANALYSES:
            getattr(self, method)()

    # ---- storms ---------------------------------------------------------------------------

    @property
    def storms(self):
        """The storms (zev.storms.Storm), the design storm first and the others in the order
        given; empty when the parameter block's intensity relation is the one storm."""
        design = [s for s in self._storms if s.name == self._design_storm]
        return tuple(design + [s for s in self._storms if s.name != self._design_storm])

    @_holding_state
    def set_storms(self, storms, design_storm=None):
        """Sets the storms: project-file entries (dicts) or zev.storms.Storm objects, and the
        name of the one that sizes (which may be left out when there is one). design() then
        sizes for the design storm, and check_storms() runs the others on the design."""
        entries = [s.to_mapping() if isinstance(s, _storms.Storm) else s for s in storms]
        self._storms, self._design_storm = _storms.read_storms(entries, design_storm, "storms")
        self._stale = True

    @_holding_state
    def check_storms(self):
        """Designs the network for the design storm, then runs each check storm on it as
        designed: every size given as the designed size (in), every invert as the designed
        invert (ft). Returns {storm name: zev.storms.StormResult}, in the order given, with each
        storm's records, freeboard (ft), surcharged sewers and flooded manholes. A check storm
        that the library refuses holds its ZevError in `error`.

        Leaves the library holding the design storm's results, as after design(). Raises
        ZevError when the design itself is refused.
        """
        self.design()
        designed = {element_id: self.element(element_id) for element_id in self._inputs}
        parents = {element_id: entry.parent for element_id, entry in self._inputs.items()}
        plan = {element_id: entry.plan for element_id, entry in self._inputs.items()
                if entry.plan}
        results = {}
        for storm in self.storms[1:]:
            records = {}
            for element_id, entry in self._inputs.items():
                record = ManholeSewer.from_buffer_copy(entry.record)
                if element_id in self._soil:
                    record.caFactor1 = storm.runoff_coefficient(self._soil[element_id],
                                                                self._library)
                if entry.parent is not None:
                    record = _storms.frozen_at_design(record, designed[element_id])
                records[element_id] = record
            error = None
            with self._inputs_replaced(storm.system(self._system), records):
                try:
                    self._run_analyses()
                except ZevError as refusal:
                    error = refusal
                results[storm.name] = _storms.StormResult(
                    storm, self.system(), self.results(), parents, plan, error)
        self.design()
        return results

    @contextlib.contextmanager
    def _inputs_replaced(self, system, records):
        """The parameter block and the element records (by id) replaced while the block runs
        (the design storm's view of the inputs, a check storm's frozen design), the inputs
        restored after it."""
        saved_system = self._system
        saved = {element_id: entry.record for element_id, entry in self._inputs.items()}
        self._system = system
        for element_id, record in records.items():
            self._inputs[element_id].record = record
        self._stale = True
        try:
            yield
        finally:
            self._system = saved_system
            for element_id, record in saved.items():
                self._inputs[element_id].record = record
            self._stale = True

    def _take_soil(self, fields, label):
        """Takes an element's soil group and imperviousness out of its fields."""
        soil = _storms.check_element_soil(fields, label, with_storms=True)
        if soil is not None:
            del fields["soilGroup"], fields["imperviousness"]
        return soil

    def _design_storm_view(self):
        """The parameter block and the changed element records (by id) as the design storm sees
        them: its intensity relation and tailwater, and its runoff coefficient in caFactor1 of
        each element given by its soil."""
        if not self._storms:
            if self._soil:
                raise _storms.soil_without_storms(f"element {next(iter(self._soil))}")
            return self._system, {}
        storm = self.storms[0]
        records = {}
        for element_id, soil in self._soil.items():
            record = ManholeSewer.from_buffer_copy(self._inputs[element_id].record)
            record.caFactor1 = storm.runoff_coefficient(soil, self._library)
            records[element_id] = record
        return storm.system(self._system), records

    def _design_storm_inputs(self):
        """The design storm's view of the inputs (_design_storm_view) while a design runs."""
        system, records = self._design_storm_view()
        if system is self._system:
            return contextlib.nullcontext()
        return self._inputs_replaced(system, records)

    # ---- the design assistant -------------------------------------------------------------

    @_holding_state
    def suggest(self):
        """The design assistant: where the library refuses a sewer, the smallest change of the
        kinds a designer makes (a drop at its outlet, ft; a flatter or steeper slope; the next
        standard size, in) with which the design gets past it, made on a copy of the inputs,
        until the design completes or no change helps. Returns a zev.assistant.Suggestions:
        every refused sewer with the code, the reason, the change and its effect on cover and
        excavation, and the revised project (write_project()).

        The Network's inputs stay as they were; the library holds them again undesigned after
        the call, so design() before reading results.
        """
        self._sync()
        system, replaced = self._design_storm_view()
        ids = list(self._inputs)
        records = [ManholeSewer.from_buffer_copy(replaced.get(i, self._inputs[i].record))
                   for i in ids]
        inputs = _assistant.Inputs(
            SystemParam.from_buffer_copy(system), records, ids,
            [self._inputs[i].parent for i in ids],
            [(self._inputs[i].plan or {}).get("name") for i in ids])
        min_cover = self.info.get("checks", {}).get("minCover", _assistant.DEFAULT_MIN_COVER_FT)
        try:
            return _assistant.suggest(self, inputs, min_cover)
        finally:
            self._rebuild()

    # ---- results --------------------------------------------------------------------------

    def _record(self, element_id):
        record = ManholeSewer()
        code = self._library.zev_getManholeSewer(element_id, ctypes.byref(record))
        if code != 0:
            detail = None
            if element_id in self._inputs:
                detail = "it is not in the library's tree (its parent is missing)"
            raise ZevError(code, _GET, element=element_id, detail=detail)
        return record

    def _result_record(self, element_id):
        """The library's record of an element, a field no analysis has written yet holding the
        value the element was added with."""
        record = self._record(element_id)
        given = None
        for field, _ in _stopping.REACHED_FIELDS.values():
            value = getattr(record, field)
            if value != value and _stopping.unreached(record, field):  # a NaN: maybe the marker
                given = given or self._inputs[element_id].record
                setattr(record, field, getattr(given, field))
        return record

    @_holding_state
    def element(self, element_id):
        """The library's record of an element, results included, as a zev.Element.

        Attributes in snake_case (``up_hgl``, ft; ``normal_state.depth``, in) or the header's
        names by subscript (``["upHgl"]``). A field that no analysis has written yet holds the
        value the element was added with.
        """
        self._require_open()
        return Element(record_to_dict(self._result_record(element_id)),
                       self._inputs[element_id].parent)

    @_holding_state
    def elements(self):
        """The records of all elements, as zev.Element, in the order they were added."""
        return [self.element(element_id) for element_id in self._inputs]

    @_holding_state
    def parent(self, element_id):
        """The id of the element's downstream element, None for the outfall."""
        if element_id not in self._inputs:
            raise ZevError(3, _GET, element=element_id)
        return self._inputs[element_id].parent

    @property
    @_holding_state
    def ids(self):
        """The element ids, in the order they were added."""
        return list(self._inputs)

    @_holding_state
    def inputs(self, element_id):
        """The inputs of an element as given (not as the analyses changed them), with parent."""
        if element_id not in self._inputs:
            raise ZevError(3, _GET, element=element_id)
        entry = self._inputs[element_id]
        values = record_to_dict(entry.record, ELEMENT_INPUT_FIELDS)
        if entry.parent is not None:
            values["parent"] = entry.parent
        values.update(entry.plan or {})
        soil = self._soil.get(element_id)
        if soil is not None:
            del values["caFactor1"]
            values.update(zip(_storms.SOIL_FIELDS, soil))
        return values

    def name(self, element_id):
        """The element's name as the project gives it, None when it has none."""
        entry = self._inputs.get(element_id)
        if entry is None:
            raise ZevError(3, _GET, element=element_id)
        return (entry.plan or {}).get("name")

    # ---- project files --------------------------------------------------------------------

    @classmethod
    def from_project(cls, project, library=None, elements_csv=None):
        """A Network holding the title, parameters and elements of a project (path or dict).

        The project holds inputs only, as the command-line tool reads it (zev.project); with
        `elements_csv` the elements come from that CSV file instead. Raises InputError naming
        the file and the entry for anything the tool would refuse.
        """
        source = None
        if hasattr(project, "items"):
            _project.check_project(project)
        else:
            source = project
            project = _project.load_project(project, elements_csv)
        try:
            network = cls(system=project["system"], elements=project["elements"],
                          library=library)
        except InputError as error:
            if source is None:
                raise
            raise InputError(f"{shown(os.fspath(source))}: {error}", source) from None
        if "storms" in project:
            network.set_storms(project["storms"], project.get("designStorm"))
        network.title = project.get("title", "")
        network.info = {key: project[key] for key in _project.PLAN_KEYS if key in project}
        network._source = source
        return network

    @_holding_state
    def to_project(self):
        """The inputs, changes included, as a project dict the command-line tool can run."""
        project = {} if self.title is None else {"title": self.title}
        project.update(self.info)
        project["system"] = record_to_dict(self._system, SYSTEM_INPUT_FIELDS)
        if self._storms:
            for key in _storms.INTENSITY_FIELDS:
                del project["system"][key]
            project["storms"] = [storm.to_mapping() for storm in self._storms]
            project["designStorm"] = self._design_storm
        project["elements"] = [self.inputs(element_id) for element_id in self._inputs]
        return project

    def save_project(self, path):
        """Writes to_project() to `path`."""
        _project.save_project(path, self.to_project())

    @_holding_state
    def results(self):
        """Every element's record after the analyses, as zev.Element objects in the order the
        elements were added (``[e.up_hgl for e in net.results()]``, ft)."""
        return [self.element(element_id) for element_id in self._inputs]

    @_holding_state
    def results_document(self):
        """Every parameter and every field of every element, as the tool's --json writes them.

        {"title": ..., "system": {...}, "elements": [{"parent": id, <every field>}, ...]}, the
        elements in the order they were added and the outfall without "parent"; "title" and
        the project's plan data only for a Network made from a project.
        """
        elements = []
        for element_id, entry in self._inputs.items():
            values = {} if entry.parent is None else {"parent": entry.parent}
            values.update(entry.plan or {})
            values.update(self.element(element_id).to_dict())
            elements.append(values)
        results = {} if self.title is None else {"title": self.title}
        results.update((key, self.info[key]) for key in _project.PLAN_KEYS[:4]
                       if self.info.get(key) not in (None, ""))
        results.update(system=self.system().to_dict(), elements=elements)
        return results

    def results_frame(self):
        """The results as a pandas DataFrame: one row per element, indexed by id, in the order
        the elements were added; columns "parent" and "name", then every field in snake_case
        with its unit (``up_hgl_ft``, ``normal_state_depth_in``). Needs pandas."""
        return _table.results_frame(self)

    def to_csv(self, path):
        """Writes the results table as `zev design --csv` writes it: one row per sewer."""
        with _state_lock:
            self._require_open()
            rows = [(self.element(i), self.element(e.parent).id, (e.plan or {}).get("name", ""))
                    for i, e in self._inputs.items() if e.parent is not None]
        _project.replace_file(path, lambda stream: _table.write_csv(stream, rows))

    @_holding_state
    def write_results(self, path):
        """Writes results() as JSON to `path`, replacing the file only once it is complete.

        Refuses to write over the project file the Network was read from.
        """
        self._require_open()
        self._refuse_overwriting_source(path)
        system = SystemParam()
        self._library.zev_getSystemParam(ctypes.byref(system))
        elements = ((entry.parent, entry.plan, self._result_record(element_id))
                    for element_id, entry in self._inputs.items())
        info = {key: self.info[key] for key in _project.PLAN_KEYS[:4]
                if self.info.get(key) not in (None, "")}
        _project.replace_file(path, lambda stream: write_results_json(
            stream, self.title, info, system, elements))

    def _refuse_overwriting_source(self, path):
        if self._source is None:
            return
        try:
            same = os.path.samefile(path, self._source)
        except OSError:
            return  # one of them does not exist
        if same:
            raise InputError(f"{shown(os.fspath(path))} is the project file itself; write the"
                             " results to another file")

    def __len__(self):
        return len(self._inputs)

    def __repr__(self):
        state = "open" if self._open else "closed"
        return f"<zev.Network, {len(self._inputs)} elements, {state}>"

