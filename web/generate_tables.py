#!/usr/bin/env python3
"""Writes what the web page and its WebAssembly build take from the public headers.

    web/generate_tables.py --fields OUT.json    the records' fields (offsets, units, notes), the
                                                 result codes and the host library's enumerations
    web/generate_tables.py --exports OUT.json   the functions the module exports, as emcc reads
                                                 them (-sEXPORTED_FUNCTIONS=@OUT.json)

The records are read by bindings/generate.py's own parser and laid out with its packing, so the
page reads a ManholeSewer from the module's memory at the offsets the library is compiled with.
"""
import argparse
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADER = ROOT / "include" / "zev.h"
PROJECT_HEADER = ROOT / "include" / "zev_project.h"

sys.path.insert(0, str(ROOT / "bindings"))
import generate  # noqa: E402  bindings/generate.py, the header's parser


def record_tables(text):
    records = generate.parse_records(text)
    sizes = generate.lay_out(records, text)
    tables = {}
    for name, fields in records.items():
        rows = []
        for f in fields:
            unit, note = generate.unit_and_note(f.note)
            result = note.startswith("out") or note.startswith("written by")
            inout = bool(re.search(r"\bin/out\b", note))
            note = re.sub(r"^(in/)?out:?\s*", "", note)
            rows.append({"name": f.name, "ctype": f.ctype, "count": f.count, "offset": f.offset,
                         "unit": unit, "note": note, "result": result, "inout": inout})
        tables[name] = {"size": sizes[name], "fields": rows}
    return tables


def project_functions(text):
    return re.findall(r"ZEV_PROJECT_API\([^)]*\)\s*(zev_project_\w+)\(", text)


def project_enums(text):
    """Every enumerator of the host library's header, by name."""
    values = {}
    for body in re.findall(r"enum \w+ \{(.*?)\};", text, re.S):
        body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
        for name, value in re.findall(r"(ZEV_\w+)\s*=\s*(-?\d+)", body):
            values[name] = int(value)
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fields", type=pathlib.Path)
    parser.add_argument("--exports", type=pathlib.Path)
    parser.add_argument("--with-project", action="store_true",
                        help="export the host library's functions too")
    args = parser.parse_args()

    text = HEADER.read_text()
    project_text = PROJECT_HEADER.read_text() if PROJECT_HEADER.exists() else ""
    functions = [f.name for f in generate.parse_functions(text)]
    if args.fields:
        codes = generate.parse_result_codes(text, generate.parse_functions(text))
        table = {
            "records": record_tables(text),
            "codes": [{"name": c.name, "value": c.value, "exports": c.exports,
                       "meaning": c.meaning} for c in codes],
            "project": project_enums(project_text),
        }
        args.fields.write_text(json.dumps(table, indent=1) + "\n")
    if args.exports:
        names = functions + (project_functions(project_text) if args.with_project else [])
        names += ["malloc", "free"]
        args.exports.write_text(json.dumps(["_" + n for n in names]) + "\n")


if __name__ == "__main__":
    main()
