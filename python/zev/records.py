"""The three fixed-layout records of the library, as ctypes structures, and their dict forms.

The structures mirror include/zev.h field for field: integers are 32-bit signed, reals are IEEE
doubles, packed on 4-byte boundaries (``_pack_ = 4``), so the doubles of a ManholeSewer stand at
offsets that are 4 modulo 8. The header is the authority on the layout; the test suite parses its
offset checks and fails when these structures drift from it.

Units, as the records hold them:
  rise, span, flow depth, wetted perimeter ... inches
  flow area ................................... square inches
  lengths, elevations, heads, trench sizes .... feet
  flow ........................................ cfs
  velocity .................................... ft/s
  time ........................................ minutes
  rainfall intensity .......................... in/hr

The dict forms use the header's field names (``givenRise``, ``upHgl``); a FlowState inside a
ManholeSewer is a nested dict of its five fields. Records only come out of the libraries here:
elements and parameters go into a project as JSON, by the project file's own rules.
"""

import collections.abc
import ctypes
import math
import numbers
import struct

from . import fields
from .input_error import InputError, InputTypeError, excerpt

__all__ = [
    "FlowState",
    "SystemParam",
    "ManholeSewer",
    "ELEMENT_INPUT_FIELDS",
    "SYSTEM_FIELDS",
    "record_to_dict",
    "as_int32",
    "Element",
    "System",
    "RecordView",
    "snake_case",
]

_int32 = ctypes.c_int32
_double = ctypes.c_double


_C_TYPES = {"int32_t": _int32, "double": _double}


def _ctypes_fields(table):
    """The ctypes `_fields_` of a record from its generated field table."""
    members = []
    for field in table:
        ctype = _C_TYPES.get(field.ctype) or globals()[field.ctype]
        members.append((field.name, ctype * field.count if field.count > 1 else ctype))
    return members


class FlowState(ctypes.Structure):
    """One flow condition in a conduit; all five fields 0 (the zero state) means no solution."""

    _pack_ = 4
    _fields_ = _ctypes_fields(fields.FLOW_STATE)


class SystemParam(ctypes.Structure):
    """System parameters, 188 bytes; the reserved words are carried and never read."""

    _pack_ = 4
    _fields_ = _ctypes_fields(fields.SYSTEM_PARAM)


class ManholeSewer(ctypes.Structure):
    """One manhole and the sewer leaving it downstream, 556 bytes: inputs and results."""

    _pack_ = 4
    _fields_ = _ctypes_fields(fields.MANHOLE_SEWER)


# The values a host supplies for an element (lossCoeff and upInvert may be changed by the
# analyses); every other field of a ManholeSewer is a result.
ELEMENT_INPUT_FIELDS = tuple(f.name for f in fields.MANHOLE_SEWER if not f.result)

# The parameter fields with a meaning (the reserved words stay zero).
SYSTEM_FIELDS = tuple(f.name for f in fields.SYSTEM_PARAM if not f.name.startswith("reserved"))

_INT32_RANGE = (-(2**31), 2**31 - 1)


class _Layout:
    """A record's fields as one flat sequence of 32-bit integers and doubles.

    The records are packed on 4-byte boundaries and every member is 4 or 8 bytes, so they hold no
    padding: struct's standard sizes, little-endian, read and write a record whole, much faster
    than field by field through ctypes. `slots` maps each top-level field to its first position
    in the flat sequence and its C type.
    """

    def __init__(self, record_type):
        self.record_type = record_type
        codes, self.slots = [], {}
        for name, ctype in record_type._fields_:
            self.slots[name] = (len(codes), ctype)
            codes += _codes(ctype)
        self.struct = struct.Struct("<" + "".join(codes))
        if self.struct.size != ctypes.sizeof(record_type):
            raise ImportError(f"{record_type.__name__} holds padding; the flat layout cannot read it")
        self.count = len(codes)
        # Scalar fields by name: the position of a double, or ~position of an integer.
        self.plain_slots = {name: start if ctype is _double else ~start
                            for name, (start, ctype) in self.slots.items()
                            if ctype in (_double, _int32)}

    def values(self, record):
        """Every scalar of a record, in layout order."""
        return self.struct.unpack_from(record)



def _codes(ctype):
    if isinstance(ctype, type) and issubclass(ctype, ctypes.Structure):
        return [code for _, member in ctype._fields_ for code in _codes(member)]
    if isinstance(ctype, type) and issubclass(ctype, ctypes.Array):
        return _codes(ctype._type_) * ctype._length_
    return ["i" if ctype is _int32 else "d"]


def _reader(record_type):
    """A function from a record's flat values (and a start position) to its dict of fields."""
    parts = []
    for name, ctype in record_type._fields_:
        if isinstance(ctype, type) and issubclass(ctype, ctypes.Structure):
            parts.append((name, "record", _reader(ctype), len(_codes(ctype))))
        elif isinstance(ctype, type) and issubclass(ctype, ctypes.Array):
            parts.append((name, "array", None, ctype._length_))
        else:
            parts.append((name, "scalar", None, 1))

    def read(values, start=0):
        fields = {}
        position = start
        for name, kind, nested, width in parts:
            if kind == "scalar":
                fields[name] = values[position]
            elif kind == "array":
                fields[name] = list(values[position:position + width])
            else:
                fields[name] = nested(values, position)
            position += width
        return fields

    return read


LAYOUTS = {record_type: _Layout(record_type)
           for record_type in (FlowState, SystemParam, ManholeSewer)}
_READERS = {record_type: _reader(record_type) for record_type in LAYOUTS}


def record_to_dict(record, names=None):
    """Every field of a record (or the named ones) by its header name, nested records as dicts."""
    values = _READERS[type(record)](LAYOUTS[type(record)].values(record))
    return values if names is None else {name: values[name] for name in names}


def as_int32(value, where):
    """`value` as a 32-bit integer; InputError, naming `where`, when it is not one.

    A real with an integral value (1.0) is taken as that integer; 1.5 is refused, and so is a
    bool, which is no count or code.
    """
    if type(value) is not int:
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise InputTypeError(f"{where} must be an integer, not {excerpt(value)}")
        if not isinstance(value, numbers.Integral) and not (
                math.isfinite(value) and float(value).is_integer()):
            raise InputError(f"{where} must be an integer, not {excerpt(value)}")
        value = int(value)
    if not _INT32_RANGE[0] <= value <= _INT32_RANGE[1]:
        raise InputError(f"{where} = {excerpt(value)} does not fit a 32-bit integer")
    return value


# ---- Records as objects: snake_case attributes, and the header's names by subscript ----------

UNIT_SUFFIXES = {"in": "in", "ft": "ft", "ft/s": "ft_per_s", "ft/ft": "ft_per_ft", "cfs": "cfs",
                 "cu ft": "cu_ft", "sq in": "sq_in", "min": "min", "in/hr": "in_per_hr"}


def snake_case(name):
    """The snake_case form of a header name: upHgl -> up_hgl, caFactor1 -> ca_factor1."""
    return "".join("_" + c.lower() if c.isupper() else c for c in name)


def field_doc(field):
    """A field's name, unit and the header's note on it, as one line."""
    head = ", ".join(part for part in (field.name, field.unit) if part)
    return f"{head}: {field.note}" if field.note else head


class RecordView(collections.abc.Mapping):
    """A record's fields as attributes in snake_case, and by the header's names as a mapping.

    ``view.up_hgl`` and ``view["upHgl"]`` are the same value; a nested flow state is a
    zev.FlowState by attribute (``view.normal_state.depth``) and a dict by the header's name
    (``view["normalState"]["depth"]``). The view is a snapshot, read when it was made.
    """

    __slots__ = ("_values",)

    def __init__(self, values):
        self._values = values  # the record's fields by header name, as record_to_dict gives

    def __getitem__(self, name):
        return self._values[name]

    def __iter__(self):
        return iter(self._values)

    def __len__(self):
        return len(self._values)

    def to_dict(self):
        """The fields by the header's names, as a new dict."""
        return dict(self._values)

    def __repr__(self):
        shown_fields = ", ".join(f"{snake_case(k)}={v!r}" for k, v in list(self._values.items())[:4])
        return f"<zev.{type(self).__name__} {shown_fields}, ...>"


def _attribute(field):
    name = field.name
    if field.ctype == "FlowState":
        def get(view):
            return fields.FlowState(*view._values[name].values())
    elif field.count > 1:
        def get(view):
            return tuple(view._values[name])
    else:
        def get(view):
            return view._values[name]
    return property(get, doc=field_doc(field))


def _with_attributes(cls, table):
    for field in table:
        if not field.name.startswith("reserved"):
            setattr(cls, snake_case(field.name), _attribute(field))
    return cls


class Element(fields.ElementFields, RecordView):
    """An element's record after the analyses: inputs and results (units in each attribute's
    docstring: inches for sizes and depths, feet for lengths and elevations).

    `parent` is the id of the downstream element, None for the outfall.
    """

    __slots__ = ("parent",)

    def __init__(self, values, parent=None):
        super().__init__(values)
        self.parent = parent


class System(fields.SystemFields, RecordView):
    """The system parameters, with total_excavation (cu ft) after a design."""

    __slots__ = ()


_with_attributes(Element, fields.MANHOLE_SEWER)
_with_attributes(System, fields.SYSTEM_PARAM)
