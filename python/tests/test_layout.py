"""The ctypes records and prototypes against include/zev.h and include/zev_project.h, the
single authority on both.

The header's own compile-time checks (ZEV_AT, ZEV_LAYOUT_CHECK) give every record's size and
every field's offset; its struct bodies give the field types and its ZEV_API and
ZEV_PROJECT_API lines the prototypes; zev_project.h's enums give the result classes, the output
kinds and the message parts. Any drift between them and the package is a record read at the
wrong bytes, an argument passed in the wrong register or an output of the wrong kind, so each
is compared in full.
"""

import ctypes
import re

import pytest

from conftest import SOURCE_ROOT
from zev import host, records
from zev.library import HOST_PROTOTYPES, PROTOTYPES

HEADER = (SOURCE_ROOT / "include" / "zev.h").read_text()
HOST_HEADER = (SOURCE_ROOT / "include" / "zev_project.h").read_text()

C_TYPES = {
    "int32_t": ctypes.c_int32,
    "double": ctypes.c_double,
    "FlowState": records.FlowState,
    "const char *": ctypes.c_char_p,
    "const SystemParam *": ctypes.POINTER(records.SystemParam),
    "SystemParam *": ctypes.POINTER(records.SystemParam),
    "const ManholeSewer *": ctypes.POINTER(records.ManholeSewer),
    "ManholeSewer *": ctypes.POINTER(records.ManholeSewer),
    "void": None,
    "size_t": ctypes.c_size_t,
    "int32_t *": ctypes.POINTER(ctypes.c_int32),
    "size_t *": ctypes.POINTER(ctypes.c_size_t),
    "const char **": ctypes.POINTER(ctypes.c_void_p),
    "const char *const *": ctypes.POINTER(ctypes.c_char_p),
    "ZevProject *": ctypes.c_void_p,
    "const ZevProject *": ctypes.c_void_p,
    "ZevProject **": ctypes.POINTER(ctypes.c_void_p),
}

RECORDS = {"FlowState": records.FlowState, "SystemParam": records.SystemParam,
           "ManholeSewer": records.ManholeSewer}


def header_sizes():
    return {name: int(size) for name, size in
            re.findall(r"ZEV_LAYOUT_CHECK\(sizeof\((\w+)\) == (\d+)", HEADER)}


def header_offsets(record):
    return {field: int(offset) for field, offset in
            re.findall(rf"ZEV_AT\({record}, (\w+), (\d+)\);", HEADER)}


def header_members(record):
    """(name, C type, array length or None) of each member of the record, in order."""
    body = re.search(rf"typedef struct {record} \{{(.*?)\}} {record};", HEADER, re.S).group(1)
    body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
    return [(name, ctype, int(length) if length else None) for ctype, name, length in
            re.findall(r"(\w+)\s+(\w+)(?:\[(\d+)\])?;", body)]


def header_prototypes(text=HEADER, pattern=r"ZEV_API\((\w+)\) (zev_\w+)\(([^)]*)\) ZEV_NOEXCEPT;"):
    """export name -> (result C type, [argument C types])."""
    found = {}
    for result, name, arguments in re.findall(pattern, text):
        types = []
        for argument in arguments.split(","):
            argument = " ".join(argument.split())
            if argument != "void":
                types.append(re.sub(r"\s*\b\w+$", "", argument))
        found[name] = (result, types)
    return found


def ctype_of(structure, name):
    return dict(structure._fields_)[name]


@pytest.mark.parametrize("record", sorted(RECORDS))
def test_record_matches_header(record):
    structure = RECORDS[record]
    assert ctypes.sizeof(structure) == header_sizes()[record]

    offsets = header_offsets(record)
    assert [name for name, _ in structure._fields_] == list(offsets), "fields or their order"
    for name, offset in offsets.items():
        assert getattr(structure, name).offset == offset, name

    members = header_members(record)
    assert [m[0] for m in members] == list(offsets), "the header's checks cover every member"
    for name, ctype, length in members:
        actual = ctype_of(structure, name)
        if length is None:
            assert actual is C_TYPES[ctype], name
        else:
            assert issubclass(actual, ctypes.Array), name
            assert (actual._type_, actual._length_) == (C_TYPES[ctype], length), name


def test_every_prototype_matches_header():
    declared = header_prototypes()
    assert len(declared) == 37
    assert set(PROTOTYPES) == set(declared)
    for name, (result, arguments) in declared.items():
        restype, argtypes = PROTOTYPES[name]
        assert restype is C_TYPES[result], name
        assert list(argtypes) == [C_TYPES[a] for a in arguments], name


def host_header_prototypes():
    return header_prototypes(
        HOST_HEADER, r"ZEV_PROJECT_API\(([\w *]+?)\)\s*(zev_project_\w+)\(([^)]*)\);")


def test_every_host_prototype_matches_header():
    declared = host_header_prototypes()
    assert set(HOST_PROTOTYPES) == set(declared)
    for name, (result, arguments) in declared.items():
        restype, argtypes = HOST_PROTOTYPES[name]
        assert restype is C_TYPES[result], name
        assert list(argtypes) == [C_TYPES[a] for a in arguments], name


def header_enum(name):
    """{enumerator: value} of the header's enum `name`."""
    body = re.search(rf"enum {name} \{{(.*?)\}};", HOST_HEADER, re.S).group(1)
    body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
    return {key: int(value) for key, value in re.findall(r"(\w+) = (\d+)", body)}


# The header's enum, the prefix of its enumerators and the package's names for them.
ENUMS = [
    ("ZevProjectResult", "ZEV_PROJECT_",
     {name: getattr(host, name) for name in ("OK", "INPUT_REFUSED", "DESIGN_REFUSED",
                                             "OUTPUT_FAILED", "USAGE")}),
    ("ZevOutputKind", "ZEV_OUTPUT_", {kind.name: kind.value for kind in host.Output}),
    ("ZevMessagePart", "ZEV_MESSAGE_", {"FILE": host._FILE, "ELEMENT_NAME": host._ELEMENT_NAME,
                                        "FIELD": host._FIELD, "CALL": host._CALL}),
    ("ZevMessageNumber", "ZEV_MESSAGE_",
     {"CLASS": host._CLASS, "LINE": host._LINE, "COLUMN": host._COLUMN,
      "HAS_ELEMENT": host._HAS_ELEMENT, "ELEMENT_ID": host._ELEMENT_ID, "CODE": host._CODE}),
]


@pytest.mark.parametrize("enum, prefix, ours", ENUMS, ids=[e[0] for e in ENUMS])
def test_host_enums_match_header(enum, prefix, ours):
    assert {prefix + name: value for name, value in ours.items()} == header_enum(enum)
