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
ManholeSewer is a nested dict of its five fields. Converting a dict into a record checks every name
and value, because a misspelt field silently left at zero would give a plausible but wrong design.
"""

import ctypes
import math
import numbers
import struct

from .input_error import InputError, InputTypeError, excerpt, shown

__all__ = [
    "FlowState",
    "SystemParam",
    "ManholeSewer",
    "ELEMENT_INPUT_FIELDS",
    "REQUIRED_ELEMENT_FIELDS",
    "REQUIRED_SEWER_FIELDS",
    "SYSTEM_FIELDS",
    "SYSTEM_INPUT_FIELDS",
    "record_to_dict",
    "record_from_mapping",
    "as_int32",
    "as_double",
]

_int32 = ctypes.c_int32
_double = ctypes.c_double


class FlowState(ctypes.Structure):
    """One flow condition in a conduit; all five fields 0 (the zero state) means no solution."""

    _pack_ = 4
    _fields_ = [
        ("depth", _double),            # in; the rise for a full section
        ("velocity", _double),         # ft/s
        ("area", _double),             # sq in
        ("wettedPerimeter", _double),  # in
        ("froude", _double),           # 0 for the full-section states
    ]


class SystemParam(ctypes.Structure):
    """System parameters, 188 bytes; the reserved words are carried and never read."""

    _pack_ = 4
    _fields_ = [
        ("reserved0", _int32),
        ("useIdfTable", _int32),         # nonzero: intensities from idfTable
        ("idfCoeff1", _double),
        ("idfCoeff2", _double),
        ("idfTimeOffset", _double),      # min
        ("idfExponent", _double),
        ("idfTable", _double * 7),       # in/hr at 5, 10, 20, 30, 40, 60, 120 min
        ("urbanCoeffLimit", _double),
        ("maxOverlandRural", _double),   # ft
        ("maxOverlandUrban", _double),   # ft
        ("useRegionalTc", _int32),       # exactly 1: regional Tc cap for urban elements
        ("minPipeSize", _double),        # in
        ("reserved1", _int32 * 2),
        ("pressureVelocity", _double),   # ft/s, design velocity of a sewer without slope
        ("reserved2", _int32 * 2),
        ("tailwaterElev", _double),      # ft
        ("minTrenchWidth", _double),     # ft
        ("trenchSideSlope", _double),    # ft/ft
        ("totalExcavation", _double),    # cu ft, written by the excavation analysis
    ]


class ManholeSewer(ctypes.Structure):
    """One manhole and the sewer leaving it downstream, 556 bytes: inputs and results."""

    _pack_ = 4
    _fields_ = [
        ("id", _int32),
        ("overlandCoeff", _double),
        ("overlandLength", _double),      # ft
        ("overlandSlope", _double),       # ft/ft
        ("channelLength", _double),       # ft
        ("channelVelocity", _double),     # ft/s
        ("caFactor1", _double),           # caFactor1 * caFactor2 is the effective
        ("caFactor2", _double),           #   runoff area of the local catchment
        ("initialTime", _double),         # min
        ("travelTime", _double),          # min
        ("localTc", _double),             # min
        ("localIntensity", _double),      # in/hr
        ("designTc", _double),            # min
        ("designIntensity", _double),     # in/hr
        ("groundElev", _double),          # ft
        ("shape", _int32),                # 1 = box, any other value = circular
        ("givenRise", _double),           # in; below 1e-8 sizing chooses
        ("givenSpan", _double),           # in
        ("length", _double),              # ft
        ("slope", _double),               # ft/ft
        ("invertGiven", _int32),          # 0: upInvert is supplied as the crown
        ("upInvert", _double),            # ft
        ("givenLocalFlow", _double),      # cfs
        ("givenDesignFlow", _double),     # cfs
        ("lossCoeff", _double),
        ("junctionCoeff", _double),
        ("manningN", _double),
        ("localFlow", _double),           # cfs
        ("designFlow", _double),          # cfs
        ("calcRise", _double),            # in
        ("calcSpan", _double),            # in
        ("rise", _double),                # in, size in use
        ("span", _double),                # in
        ("capacityState", FlowState),
        ("fullState", FlowState),
        ("normalState", FlowState),
        ("criticalState", FlowState),
        ("lossHead", _double),            # ft
        ("junctionHead", _double),        # ft
        ("frictionLoss", _double),        # ft
        ("transitionDistance", _double),  # ft, from the downstream end
        ("downHgl", _double),             # ft
        ("downEgl", _double),             # ft
        ("upHgl", _double),               # ft, water level in this manhole
        ("upEgl", _double),               # ft
        ("downTopWidth", _double),        # ft
        ("downTrenchDepth", _double),     # ft
        ("downCover", _double),           # ft
        ("upTopWidth", _double),          # ft
        ("upTrenchDepth", _double),       # ft
        ("upCover", _double),             # ft
        ("wallThickness", _double),       # ft
        ("beddingDepth", _double),        # ft
        ("trenchBottomWidth", _double),   # ft
        ("excavationVolume", _double),    # cu ft
    ]


# The values a host supplies for an element (lossCoeff and upInvert may be changed by the
# analyses); every other field of a ManholeSewer is a result.
ELEMENT_INPUT_FIELDS = (
    "id", "overlandCoeff", "overlandLength", "overlandSlope", "channelLength",
    "channelVelocity", "caFactor1", "caFactor2", "groundElev", "shape", "givenRise", "givenSpan",
    "length", "slope", "invertGiven", "upInvert", "givenLocalFlow", "givenDesignFlow",
    "lossCoeff", "junctionCoeff", "manningN",
)

# Inputs without which an element would design a plausible-looking nonsense (a zero slope or
# roughness): every element needs the first, every sewer (an element with a parent) the second.
REQUIRED_ELEMENT_FIELDS = ("id", "groundElev")
REQUIRED_SEWER_FIELDS = ("length", "slope", "upInvert", "invertGiven", "manningN")

# The parameter fields with a meaning (the reserved words stay zero), and those a host supplies.
SYSTEM_FIELDS = tuple(name for name, _ in SystemParam._fields_ if not name.startswith("reserved"))
SYSTEM_INPUT_FIELDS = tuple(name for name in SYSTEM_FIELDS if name != "totalExcavation")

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
        self.zeros = self.struct.unpack(bytes(self.struct.size))

    def values(self, record):
        """Every scalar of a record, in layout order."""
        return self.struct.unpack_from(record)

    def record(self, values):
        return self.record_type.from_buffer_copy(self.struct.pack(*values))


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


def record_to_dict(record, fields=None):
    """Every field of a record (or the named ones) by its header name, nested records as dicts."""
    values = _READERS[type(record)](LAYOUTS[type(record)].values(record))
    return values if fields is None else {name: values[name] for name in fields}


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


def as_double(value, where):
    """`value` as a finite double; InputError, naming `where`, when it is not one."""
    if type(value) is float:
        if value - value == 0.0:  # false for an infinity and for NaN
            return value
    elif isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise InputTypeError(f"{where} must be a number, not {excerpt(value)}")
    else:
        try:
            value = float(value)
        except OverflowError:
            raise InputError(f"{where} = {excerpt(value)} is too large for a double") from None
        if math.isfinite(value):
            return value
    raise InputError(f"{where} = {value} is not a finite number")


def _as_mapping(value, where):
    if isinstance(value, tuple) and hasattr(value, "_asdict"):
        # A named tuple such as zev.FlowState, whose fields are the snake_case header names.
        return {_camel(key): v for key, v in value._asdict().items()}
    if not hasattr(value, "items"):
        raise InputTypeError(
            f"{where} must be a mapping of field names to values, not {excerpt(value)}")
    return value


def _converted(ctype, value, where):
    """The flat values of one field from a Python value, checked against the field's C type."""
    if ctype is _double:
        return (as_double(value, where),)
    if ctype is _int32:
        return (as_int32(value, where),)
    if issubclass(ctype, ctypes.Structure):
        layout = LAYOUTS[ctype]
        return _flat_values(layout, _as_mapping(value, where), where, list(layout.zeros))
    items = list(value) if isinstance(value, (list, tuple)) else None
    if items is None or len(items) != ctype._length_:
        raise InputError(f"{where} must be a list of {ctype._length_} numbers, not {excerpt(value)}")
    convert = as_int32 if ctype._type_ is _int32 else as_double
    return tuple(convert(v, f"{where}[{i}]") for i, v in enumerate(items))


def _flat_values(layout, values, where, flat, allowed=None):
    """`flat` with the fields of the mapping `values` put in; None leaves a field as it is."""
    plain = layout.plain_slots  # a finite float into a double, an int32 int into an integer
    for name, value in values.items():
        start = plain.get(name)
        if start is not None and (allowed is None or name in allowed):
            kind = value.__class__
            if kind is float and value - value == 0.0 and start >= 0:
                flat[start] = value
                continue
            if kind is int and start < 0 and -2**31 <= value < 2**31:
                flat[~start] = value
                continue
        slot = layout.slots.get(name) if allowed is None or name in allowed else None
        if slot is None:
            raise InputError(_unknown_field_message(layout.record_type, name, where, allowed))
        if value is None:
            continue
        start, ctype = slot
        converted = _converted(ctype, value, f"{where}.{name}")
        flat[start:start + len(converted)] = converted
    return flat


def _unknown_field_message(record_type, name, where, allowed):
    if not isinstance(name, str):
        return f"{where}: a field name is text, not {excerpt(name)}"
    if name in LAYOUTS[record_type].slots:
        given = "given" + name[0].upper() + name[1:]
        hint = f"; the input is {given}" if given in allowed else ""
        return f"{where}: {shown(name)} is a result of the analyses, not an input{hint}"
    return f"{where}: unknown field {excerpt(name)}"


def record_from_mapping(record_type, values, where=None, base=None, allowed=None):
    """A record of `record_type` with the given fields set and every other field as in `base`.

    `values` maps header field names to values (a nested record may be a mapping or a named
    tuple such as zev.FlowState, with the snake_case forms of the names). Without `base` the
    other fields are zero. A value of None leaves the field as it is. Names outside `allowed`
    (when given), unknown names, integers outside 32 bits and non-finite reals are refused with
    an InputError that names the field.
    """
    where = where or record_type.__name__
    layout = LAYOUTS[record_type]
    flat = list(layout.zeros) if base is None else list(layout.values(base))
    return layout.record(_flat_values(layout, _as_mapping(values, where), where, flat, allowed))


def _camel(name):
    head, *rest = name.split("_")
    return head + "".join(word.capitalize() for word in rest)
