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

__all__ = [
    "FlowState",
    "SystemParam",
    "ManholeSewer",
    "ELEMENT_INPUT_FIELDS",
    "SYSTEM_FIELDS",
    "SYSTEM_INPUT_FIELDS",
    "record_to_dict",
    "record_from_mapping",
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

# The parameter fields with a meaning (the reserved words stay zero), and those a host supplies.
SYSTEM_FIELDS = tuple(name for name, _ in SystemParam._fields_ if not name.startswith("reserved"))
SYSTEM_INPUT_FIELDS = tuple(name for name in SYSTEM_FIELDS if name != "totalExcavation")

_INT32_RANGE = (-(2**31), 2**31 - 1)


def _value_of(value):
    """The Python value of a field read from a record: a number, a list, or a nested dict."""
    if isinstance(value, ctypes.Structure):
        return record_to_dict(value)
    if isinstance(value, ctypes.Array):
        return list(value)
    return value


def record_to_dict(record, fields=None):
    """Every field of a record (or the named ones) by its header name, nested records as dicts."""
    names = fields if fields is not None else [name for name, _ in record._fields_]
    return {name: _value_of(getattr(record, name)) for name in names}


def as_int32(value, where):
    """`value` as a 32-bit integer; TypeError or ValueError, naming `where`, when it is not one.

    A real with an integral value (1.0) is taken as that integer; 1.5 is refused.
    """
    if isinstance(value, numbers.Real) and not isinstance(value, numbers.Integral):
        if not (math.isfinite(value) and float(value).is_integer()):
            raise ValueError(f"{where} must be an integer, not {value!r}")
    elif not isinstance(value, numbers.Integral):
        raise TypeError(f"{where} must be an integer, not {value!r}")
    value = int(value)
    if not _INT32_RANGE[0] <= value <= _INT32_RANGE[1]:
        raise ValueError(f"{where} = {value} does not fit a 32-bit integer")
    return value


def _as_double(value, where):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{where} must be a number, not {value!r}")
    value = float(value)
    if not math.isfinite(value):
        raise ValueError(f"{where} = {value} is not a finite number")
    return value


def _as_mapping(value, where):
    if isinstance(value, tuple) and hasattr(value, "_asdict"):
        # A named tuple such as zev.FlowState, whose fields are the snake_case header names.
        return {_camel(key): v for key, v in value._asdict().items()}
    if not hasattr(value, "items"):
        raise TypeError(f"{where} must be a mapping of field names to values, not {value!r}")
    return value


def _assign(record, name, ctype, value, where):
    """Sets one field from a Python value, checked against the field's C type."""
    if isinstance(ctype, type) and issubclass(ctype, ctypes.Structure):
        setattr(record, name, record_from_mapping(ctype, value, where, base=getattr(record, name)))
    elif isinstance(ctype, type) and issubclass(ctype, ctypes.Array):
        items = list(value) if not isinstance(value, (str, bytes)) else None
        if items is None or len(items) != ctype._length_:
            raise ValueError(f"{where} must be a list of {ctype._length_} numbers, not {value!r}")
        convert = as_int32 if ctype._type_ is _int32 else _as_double
        setattr(record, name, ctype(*(convert(v, f"{where}[{i}]") for i, v in enumerate(items))))
    elif ctype is _int32:
        setattr(record, name, as_int32(value, where))
    else:
        setattr(record, name, _as_double(value, where))


def record_from_mapping(record_type, values, where=None, base=None):
    """A record of `record_type` with the given fields set and every other field as in `base`.

    `values` maps header field names to values (a nested record may be a mapping or a named
    tuple such as zev.FlowState, with the snake_case forms of the names). Without `base` the
    other fields are zero. A value of None leaves the field as it is. Unknown names, integers
    outside 32 bits and non-finite reals are refused with an error that names the field.
    """
    where = where or record_type.__name__
    values = _as_mapping(values, where)
    record = record_type() if base is None else record_type.from_buffer_copy(base)
    types = dict(record_type._fields_)
    unknown = [str(key) for key in values if key not in types]
    if unknown:
        raise ValueError(f"{where}: unknown field(s) {', '.join(unknown)}")
    for name, value in values.items():
        if value is not None:
            _assign(record, name, types[name], value, f"{where}.{name}")
    return record


def _camel(name):
    head, *rest = name.split("_")
    return head + "".join(word.capitalize() for word in rest)
