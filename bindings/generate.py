#!/usr/bin/env python3
"""Writes the host declarations of bindings/ from include/zev.h.

    bindings/generate.py           rewrite bindings/zev.pas, bindings/zev.bas, python/zev/fields.py
    bindings/generate.py --check   exit 1 if either differs from what the header gives

The header is the one source of the records and the functions. The record offsets are computed
here with the header's 4-byte packing and compared with the header's own layout checks, so a
declaration can only be written for the layout the library is compiled with.
"""
import argparse
import pathlib
import re
import sys
import textwrap

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "include" / "zev.h"
PASCAL = ROOT / "bindings" / "zev.pas"
VBA = ROOT / "bindings" / "zev.bas"
PYTHON_FIELDS = ROOT / "python" / "zev" / "fields.py"

PACKING = 4  # #pragma pack(push, 4)
SCALAR_SIZES = {"int32_t": 4, "double": 8}


class Field:
    def __init__(self, ctype, name, count, note):
        self.ctype, self.name, self.count, self.note = ctype, name, count, note
        self.offset = None


class Function:
    def __init__(self, result, name, params, family):
        self.result, self.name, self.params, self.family = result, name, params, family


def fail(message):
    sys.exit(f"{HEADER.relative_to(ROOT)}: {message}")


def parse_records(text):
    """The typedef'd structs, in header order, with their fields and field comments."""
    records = {}
    for m in re.finditer(r"typedef struct (\w+) \{\n(.*?)\n\} \1;", text, re.S):
        fields = []
        for line in m.group(2).splitlines():
            f = re.match(r"\s*(\w+) (\w+)(?:\[(\d+)\])?;\s*/\*\s*(.*?)\s*\*/", line)
            if not f:
                fail(f"unreadable field in {m.group(1)}: {line.strip()}")
            ctype, name, count, note = f.groups()
            # the comment may open with the field's offset, which is computed below instead
            note = re.sub(r"^\d+\s*", "", note)
            fields.append(Field(ctype, name, int(count) if count else 1, note))
        records[m.group(1)] = fields
    return records


def lay_out(records, text):
    """Offsets and sizes under the header's packing, checked against its ZEV_AT and sizeof lines."""
    sizes = dict(SCALAR_SIZES)
    for name, fields in records.items():
        offset = 0
        for f in fields:
            if f.ctype not in sizes:
                fail(f"{name}.{f.name}: type {f.ctype} is not known here")
            element = sizes[f.ctype]
            alignment = min(element if f.ctype in SCALAR_SIZES else PACKING, PACKING)
            offset = -(-offset // alignment) * alignment
            f.offset = offset
            offset += element * f.count
        sizes[name] = -(-offset // PACKING) * PACKING

    for record, field, offset in re.findall(r"ZEV_AT\((\w+), (\w+), (\d+)\);", text):
        placed = {f.name: f.offset for f in records[record]}
        if placed.get(field) != int(offset):
            fail(f"{record}.{field} is checked at {offset} but lies at {placed.get(field)}")
    for record, size in re.findall(r"ZEV_LAYOUT_CHECK\(sizeof\((\w+)\) == (\d+)", text):
        if sizes[record] != int(size):
            fail(f"{record} is checked as {size} bytes but lays out as {sizes[record]}")
    return sizes


def parse_functions(text):
    """The exported functions, in header order, each with the family comment above it."""
    functions, family = [], ""
    # a family opens with "/* ---- Title ----"; the text below the title line is for readers of
    # the header
    pattern = re.compile(r"/\* ---- ([^\n]*?)[\s-]*(?:\*/|\n)|ZEV_API\((\w+)\) (\w+)\((.*?)\) ZEV_NOEXCEPT;",
                         re.S)
    for m in pattern.finditer(text):
        if m.group(1) is not None:
            family = m.group(1)
            continue
        params = []
        for p in " ".join(m.group(4).split()).split(", "):
            if p == "void":
                continue
            pm = re.match(r"(const )?(\w+) (\*?)(\w+)$", p)
            if not pm:
                fail(f"{m.group(3)}: unreadable parameter {p}")
            const, ctype, pointer, name = pm.groups()
            params.append((("const " if const else "") + ctype + (" *" if pointer else ""), name))
        functions.append(Function(m.group(2), m.group(3), params, family))
    return functions


def wrap_call(head, params, separator, tail, continuation):
    """A declaration on one line, or its parameters over several lines when it is too long."""
    line = head + separator.join(params) + tail
    if len(line) <= WIDTH:
        return [line]
    lines, current = [], head
    indent = " " * 4
    for i, p in enumerate(params):
        piece = p + (separator.rstrip() if i + 1 < len(params) else tail)
        if current.strip() and len(current) + len(piece) + 1 > WIDTH - len(continuation):
            lines.append(current.rstrip() + continuation)
            current = indent
        current += piece + " "
    lines.append(current.rstrip())
    return lines


# ---- Free Pascal and Delphi ----------------------------------------------------------------------

PASCAL_SCALARS = {"int32_t": "Int32", "double": "Double"}
# C parameter names that are reserved words in Pascal ("record"); parameter names are not part of
# the calls, and both bindings use the same ones
RENAMES = {"record": "rec"}
WIDTH = 100


def pascal_param(ctype, name):
    name = RENAMES.get(name, name)
    declarations = {
        "int32_t": f"{name}: Int32",
        "double": f"{name}: Double",
        "const char *": f"{name}: PAnsiChar",
        "const SystemParam *": f"{name}: PSystemParam",
        "const ManholeSewer *": f"{name}: PManholeSewer",
        "SystemParam *": f"var {name}: TSystemParam",
        "ManholeSewer *": f"var {name}: TManholeSewer",
    }
    if ctype not in declarations:
        fail(f"parameter type {ctype} has no declaration here")
    return declarations[ctype]


def pascal_field_type(f):
    base = PASCAL_SCALARS.get(f.ctype, "T" + f.ctype)
    return f"array[0..{f.count - 1}] of {base}" if f.count > 1 else base


def render_pascal(records, sizes, functions):
    out = [
        "{ zev: storm sewer network design calculations. Declarations for Free Pascal and Delphi.",
        "",
        "  Generated by bindings/generate.py from include/zev.h; do not edit.",
        "",
        "  The library is zev.dll on Windows (the 32-bit DLL uses stdcall, the 64-bit one the",
        "  single x64 convention) and libzev.so elsewhere (the C convention). The records are",
        "  packed: every field stands at the byte offset the library has, shown beside it.",
        "",
        "  Record arguments the library only reads are typed pointers (pass @Rec); records it",
        "  writes are var parameters. A C function returning a record larger than 8 bytes",
        "  returns it through a hidden pointer passed as the first argument; the four",
        "  TFlowState functions are declared with that pointer as an explicit first var",
        "  parameter, which is the same call on every target whichever way a Pascal compiler",
        "  places record results. }",
        "unit zev;",
        "",
        "{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}",
        "{$IF DEFINED(MSWINDOWS) AND DEFINED(CPU386)}{$DEFINE ZEV_STDCALL}{$IFEND}",
        "",
        "interface",
        "",
        "const",
        "  ZevLibrary = {$IFDEF MSWINDOWS}'zev.dll'{$ELSE}'zev'{$ENDIF};",
        "",
        "type",
    ]
    for name, fields in records.items():
        out.append(f"  P{name} = ^T{name};")
    for name, fields in records.items():
        out += ["", f"  T{name} = packed record"]
        for f in fields:
            out.append(f"    {f.name}: {pascal_field_type(f)};".ljust(46)
                       + f"{{ {f.offset:3d}{'  ' + f.note if f.note else ''} }}")
        out.append("  end;")
    out.append("")
    for name in records:
        out.append(f"{{$IF SizeOf(T{name}) <> {sizes[name]}}}"
                   f"{{$MESSAGE FATAL 'T{name} must be {sizes[name]} bytes'}}{{$IFEND}}")

    convention = "{$IFDEF ZEV_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}"
    family = None
    for fn in functions:
        if fn.family != family:
            family = fn.family
            lines = textwrap.wrap(family, 94)
            out += ["", "{ " + lines[0]] + ["  " + line for line in lines[1:]]
            out[-1] += " }"
        params = [pascal_param(t, n) for t, n in fn.params]
        if fn.result == "FlowState":
            params.insert(0, "var state: TFlowState")
            head = f"procedure {fn.name}"
            tail = ""
        else:
            head = f"function {fn.name}"
            tail = f": {PASCAL_SCALARS[fn.result]}"
        out += wrap_call(head + ("(" if params else ""), params, "; ",
                         (")" if params else "") + tail + ";", "")
        out.append(f"  {convention}; external ZevLibrary name '{fn.name}';")

    out += ["", "implementation", "", "end.", ""]
    return "\n".join(out)


# ---- VBA -----------------------------------------------------------------------------------------

def vba_param(ctype, name):
    name = RENAMES.get(name, name)
    declarations = {
        "int32_t": f"ByVal {name} As Long",
        "double": f"ByVal {name} As Double",
        "const char *": f"ByVal {name} As String",
        "const SystemParam *": f"ByRef {name} As SystemParam",
        "const ManholeSewer *": f"ByRef {name} As ManholeSewer",
        "SystemParam *": f"ByRef {name} As SystemParam",
        "ManholeSewer *": f"ByRef {name} As ManholeSewer",
    }
    if ctype not in declarations:
        fail(f"parameter type {ctype} has no declaration here")
    return declarations[ctype]


def render_vba(records, sizes, functions):
    out = [
        "Attribute VB_Name = \"zev\"",
        "' zev: storm sewer network design calculations. Declarations for VBA 7 (Office 2010",
        "' and later, 32-bit and 64-bit).",
        "'",
        "' Generated by bindings/generate.py from include/zev.h; do not edit.",
        "'",
        "' 32-bit Office loads the 32-bit zev.dll (stdcall), 64-bit Office the 64-bit one. Declare",
        "' finds the DLL by name: load it once by its full path first, for example with",
        "' LoadLibrary, or keep it in a folder Windows searches.",
        "'",
        "' VBA aligns a Double in a Type on 8 bytes, but the library's records place doubles at",
        "' offsets that are 4 modulo 8. FlowState (five doubles) has the same layout either way",
        "' and is an ordinary Type. SystemParam and ManholeSewer are declared as their exact",
        "' size in 32-bit words and read and written field by field with zevGetLong, zevSetLong,",
        "' zevGetDouble, zevSetDouble, zevGetFlowState and zevSetFlowState at the byte offsets",
        "' named below, for example",
        "'     zevSetDouble rec.words, ManholeSewer_groundElev, 101.5",
        "'     q = zevGetDouble(rec.words, ManholeSewer_designFlow)",
        "'",
        "' A Declare'd function cannot return a Type. The C convention returns a record larger",
        "' than 8 bytes through a hidden pointer passed as the first argument, so the four",
        "' FlowState functions are declared as Subs with that pointer as an explicit first",
        "' ByRef argument: zev_normalDepth state, shape, rise, span, n, flow, slope.",
        "Option Explicit",
        "",
    ]
    out += ["Public Type FlowState"]
    for f in records["FlowState"]:
        out.append(f"    {f.name} As Double".ljust(32) + f"' {f.offset:3d}  {f.note}")
    out += ["End Type", ""]
    for name in ("SystemParam", "ManholeSewer"):
        words = sizes[name] // 4
        out += [f"Public Type {name}",
                f"    words(0 To {words - 1}) As Long".ljust(32) + f"' {sizes[name]} bytes",
                "End Type", ""]
    for name in ("SystemParam", "ManholeSewer"):
        out.append(f"' {name} field offsets in bytes")
        for f in records[name]:
            kind = {"int32_t": "Long", "double": "Double"}.get(f.ctype, f.ctype)
            if f.count > 1:
                kind = f"{f.count} x {kind}"
            note = f"{kind}; {f.note}" if f.note else kind
            out.append(f"Public Const {name}_{f.name} As Long = {f.offset} ".ljust(58)
                       + f"' {note}")
        out.append("")

    out += [
        "Private Type zevTwoWords",
        "    low As Long",
        "    high As Long",
        "End Type",
        "",
        "Private Type zevOneDouble",
        "    value As Double",
        "End Type",
        "",
    ]

    family = None
    for fn in functions:
        if fn.family != family:
            family = fn.family
            out += [""] + ["' " + line for line in textwrap.wrap(family, 94)]
        params = [vba_param(t, n) for t, n in fn.params]
        if fn.result == "FlowState":
            params.insert(0, "ByRef state As FlowState")
            head, tail = f"Public Declare PtrSafe Sub {fn.name} Lib \"zev.dll\" (", ")"
        else:
            result = {"int32_t": "Long", "double": "Double"}[fn.result]
            head = f"Public Declare PtrSafe Function {fn.name} Lib \"zev.dll\" ("
            tail = f") As {result}"
        out += wrap_call(head, params, ", ", tail, " _")

    out += [
        "",
        "' ---- Field access in SystemParam and ManholeSewer -----------------------------------",
        "",
        "Public Function zevGetLong(words() As Long, ByVal offset As Long) As Long",
        "    zevGetLong = words(offset \\ 4)",
        "End Function",
        "",
        "Public Sub zevSetLong(words() As Long, ByVal offset As Long, ByVal value As Long)",
        "    words(offset \\ 4) = value",
        "End Sub",
        "",
        "' A double occupies two words, low word first; LSet copies the bytes between the Types.",
        "Public Function zevGetDouble(words() As Long, ByVal offset As Long) As Double",
        "    Dim w As zevTwoWords, d As zevOneDouble",
        "    w.low = words(offset \\ 4)",
        "    w.high = words(offset \\ 4 + 1)",
        "    LSet d = w",
        "    zevGetDouble = d.value",
        "End Function",
        "",
        "Public Sub zevSetDouble(words() As Long, ByVal offset As Long, ByVal value As Double)",
        "    Dim w As zevTwoWords, d As zevOneDouble",
        "    d.value = value",
        "    LSet w = d",
        "    words(offset \\ 4) = w.low",
        "    words(offset \\ 4 + 1) = w.high",
        "End Sub",
        "",
    ]
    state_fields = [f.name for f in records["FlowState"]]
    out.append("Public Function zevGetFlowState(words() As Long, ByVal offset As Long) As FlowState")
    out.append("    Dim s As FlowState")
    for i, name in enumerate(state_fields):
        out.append(f"    s.{name} = zevGetDouble(words, offset + {8 * i})")
    out += ["    zevGetFlowState = s", "End Function", ""]
    out.append("Public Sub zevSetFlowState(words() As Long, ByVal offset As Long, s As FlowState)")
    for i, name in enumerate(state_fields):
        out.append(f"    zevSetDouble words, offset + {8 * i}, s.{name}")
    out += ["End Sub", ""]
    # VBA modules are CRLF text
    return "\r\n".join(out)

# ---- Python: the records' fields, with units, and typed attribute classes ---------------------

UNITS = ("in/hr", "ft/ft", "ft/s", "cu ft", "sq in", "cfs", "min", "in", "ft")
PYTHON_TYPES = {"int32_t": "int", "double": "float"}
PYTHON_RECORDS = {"FlowState": "FLOW_STATE", "SystemParam": "SYSTEM_PARAM",
                  "ManholeSewer": "MANHOLE_SEWER"}
ATTRIBUTE_CLASSES = {"SystemParam": "SystemFields", "ManholeSewer": "ElementFields"}


def unit_and_note(note):
    """The unit a field comment opens with ("" for none) and the rest of the comment."""
    for unit in UNITS:
        m = re.match(rf"{re.escape(unit)}(?![/\w])[,;]?\s*(.*)$", note)
        if m:
            return unit, m.group(1)
    return "", note


def snake(name):
    return re.sub(r"(?<=[a-z0-9])([A-Z])", r"_\1", name).lower()


def render_python(records):
    out = [
        "# Generated by bindings/generate.py from include/zev.h: do not edit.",
        '"""The fields of the three records as the header declares them, in layout order.',
        "",
        "Field: the header's name, its C type (int32_t, double or a record's name), its count (an",
        "array's length, else 1), its unit (\"\" for none), the header's note on it, and whether the",
        "analyses write it (a result) rather than the host. The attribute classes declare the",
        "snake_case attribute of each field with its Python type, for zev.records' views.",
        '"""',
        "",
        "from typing import NamedTuple, Tuple",
        "",
        "from .flow_state import FlowState",
        "",
        "",
        "class Field(NamedTuple):",
        "    name: str",
        "    ctype: str",
        "    count: int",
        "    unit: str",
        "    note: str",
        "    result: bool",
        "",
    ]
    for record, constant in PYTHON_RECORDS.items():
        out += ["", f"{constant}: Tuple[Field, ...] = ("]
        for f in records[record]:
            unit, note = unit_and_note(f.note)
            result = note.startswith("out") or note.startswith("written by")
            note = re.sub(r"^out:?\s*", "", note)
            out.append(f"    Field({f.name!r}, {f.ctype!r}, {f.count}, {unit!r}, {note!r},"
                       f" {result}),")
        out.append(")")
    for record, cls in ATTRIBUTE_CLASSES.items():
        out += ["", "", f"class {cls}:",
                f'    """The attributes of a {record}, each named for its field in snake_case."""',
                ""]
        for f in records[record]:
            if f.name.startswith("reserved"):
                continue
            kind = PYTHON_TYPES.get(f.ctype, f.ctype)
            if f.count > 1:
                kind = f"Tuple[{kind}, ...]"
            unit, note = unit_and_note(f.note)
            note = re.sub(r"^out:?\s*", "", note)
            head = ", ".join(part for part in (f.name, unit) if part)
            out.append(f"    {snake(f.name)}: {kind}")
            out.append(f'    """{head}: {note}."""' if note else f'    """{head}."""')
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in bindings/ instead of writing them")
    args = parser.parse_args()

    text = HEADER.read_text()
    records = parse_records(text)
    sizes = lay_out(records, text)
    functions = parse_functions(text)
    outputs = {PASCAL: render_pascal(records, sizes, functions),
               VBA: render_vba(records, sizes, functions),
               PYTHON_FIELDS: render_python(records)}

    stale = []
    for path, content in outputs.items():
        if args.check:
            if not path.exists() or path.read_bytes() != content.encode():
                stale.append(path.relative_to(ROOT))
        else:
            path.write_bytes(content.encode())
    if stale:
        sys.exit("out of date with include/zev.h (run bindings/generate.py): "
                 + ", ".join(map(str, stale)))
    print(f"{len(functions)} functions, records "
          + ", ".join(f"{n} {sizes[n]} bytes" for n in records))


if __name__ == "__main__":
    main()
