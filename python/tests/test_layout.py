"""The ctypes records and prototypes against include/zev.h, the single authority on both.

The header's own compile-time checks (ZEV_AT, ZEV_LAYOUT_CHECK) give every record's size and
every field's offset; its struct bodies give the field types and its ZEV_API lines the
prototypes. Any drift between them and the binding is a record read at the wrong bytes or an
argument passed in the wrong register, so each is compared in full.
"""

import ctypes
import re

import pytest

from conftest import SOURCE_ROOT
from zev import records
from zev.library import PROTOTYPES

HEADER = (SOURCE_ROOT / "include" / "zev.h").read_text()

C_TYPES = {
    "int32_t": ctypes.c_int32,
    "double": ctypes.c_double,
    "FlowState": records.FlowState,
    "const char *": ctypes.c_char_p,
    "const SystemParam *": ctypes.POINTER(records.SystemParam),
    "SystemParam *": ctypes.POINTER(records.SystemParam),
    "const ManholeSewer *": ctypes.POINTER(records.ManholeSewer),
    "ManholeSewer *": ctypes.POINTER(records.ManholeSewer),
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


def header_prototypes():
    """export name -> (result C type, [argument C types])."""
    found = {}
    for result, name, arguments in re.findall(
            r"ZEV_API\((\w+)\) (zev_\w+)\(([^)]*)\) ZEV_NOEXCEPT;", HEADER):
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
