#!/usr/bin/env python3
"""The zev command and `python -m zev` on one table of project variants.

Both faces reach the project's rules through the host library, so for every row they must give the
same exit code, the same message on standard error, the same standard output and byte-identical
output files. A row is a project text (a variant of a shipped example), the files beside it, and
the run: design with --json and --csv, profile with --csv, or check.

  parity_test.py ZEV PYTHON PACKAGE_DIR LIBZEV LIBZEVPROJECT EXAMPLES

PACKAGE_DIR is the folder holding the `zev` package; LIBZEV and LIBZEVPROJECT the libraries it
loads.
Exit 0 when every row agrees; otherwise each disagreement is printed and the exit is 1.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ZEV, PYTHON, PACKAGE_DIR, LIBZEV, LIBZEVPROJECT, EXAMPLES = sys.argv[1:7]
EXAMPLES = pathlib.Path(EXAMPLES)
SUBDIVISION = (EXAMPLES / "subdivision.json").read_text()
STORMS = (EXAMPLES / "subdivision-storms.json").read_text()
FIRST_LAYOUT = (EXAMPLES / "refused" / "subdivision-first-layout.json").read_text()
SECOND = '{"id": 2, "parent": 1, '  # the start of the first sewer's entry in subdivision.json


def replaced(text, old, new, count=1):
    """`text` with `old` replaced by `new`; a fixture that no longer matches its example fails."""
    if old not in text:
        raise AssertionError(f"fixture text {old!r} is not in the example")
    return text.replace(old, new, count)


def with_document(edit, text=SUBDIVISION):
    """The example after `edit` of its parsed document, written back as JSON."""
    document = json.loads(text)
    edit(document)
    return json.dumps(document, ensure_ascii=False)


def with_second_tree(text, tailwater=None):
    """The example with the elements of `text` added as a second tree, ids and parents moved up by
    100, its outfall with its own tailwater when one is given."""
    def edit(document):
        for element in json.loads(text)["elements"]:
            element["id"] += 100
            if "parent" in element:
                element["parent"] += 100
            elif tailwater is not None:
                element["tailwaterElev"] = tailwater
            document["elements"].append(element)
    return with_document(edit)


def elements(document):
    return document["elements"]


def csv_project(document):
    del document["elements"]
    document["elementsCsv"] = "elements.csv"


SEWER_CSV_HEADER = ("id,parent,groundElev,length,slope,upInvert,invertGiven,manningN,overlandCoeff,"
                    "overlandLength,overlandSlope,channelLength,channelVelocity,caFactor1,caFactor2,"
                    "lossCoeff\n")
SEWER_CSV = (SEWER_CSV_HEADER + "1,,92,,,,,,,,,,,,,\n"
             "2,1,96,320,0.0045,87.94,1,0.013,0.5,100,0.02,380,2,0.55,2.4,0.15\n"
             "3,2,98,300,0.005,89.54,1,0.013,0.5,100,0.02,340,2,0.55,2.1,0.15\n")

# name, project text (bytes or str), files beside it {name: text}, run arguments after PROJECT
DESIGN = ["design", "@P", "--json", "@O/results.json", "--csv", "@O/results.csv"]
ROWS = [
    # ---- shipped projects, designed (outputs byte for byte)
    ("subdivision", SUBDIVISION, {}, DESIGN),
    ("storms", STORMS, {}, DESIGN),
    ("harbor point (CSV beside)", (EXAMPLES / "harbor-point.json").read_text(),
     {"harbor-point-elements.csv": (EXAMPLES / "harbor-point-elements.csv").read_text()}, DESIGN),
    ("cedar hollow plan", (EXAMPLES / "cedar-hollow-plan.json").read_text(), {}, DESIGN),
    ("check", SUBDIVISION, {}, ["check", "@P"]),
    ("profile csv", SUBDIVISION, {}, ["profile", "@P", "--csv", "@O/profile.csv"]),
    ("profile from a name written in another normal form",
     replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "Caf\\u00e9", '), {},
     ["profile", "@P", "--from", "Cafe\u0301", "--csv", "@O/profile.csv"]),
    ("profile from a name that is none", SUBDIVISION, {},
     ["profile", "@P", "--from", "MH 99", "--csv", "@O/profile.csv"]),
    # ---- whole numbers written as reals, and reals where whole numbers go
    ("id 2.0", replaced(SUBDIVISION, SECOND, '{"id": 2.0, "parent": 1, '), {}, DESIGN),
    ("parent 1.0", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1.0, '), {}, DESIGN),
    ("parent 1e0", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1e0, '), {}, DESIGN),
    ("shape 2.0", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "shape": 2.0, '), {},
     DESIGN),
    ("invertGiven 1.5", replaced(SUBDIVISION, '"invertGiven": 1,', '"invertGiven": 1.5,'), {},
     DESIGN),
    ("useIdfTable true", replaced(SUBDIVISION, '"useIdfTable": 0', '"useIdfTable": true'), {},
     DESIGN),
    # ---- the tree
    ("unknown parent", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 77, '), {}, DESIGN),
    ("own parent", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 2, '), {}, DESIGN),
    ("no elements", with_document(lambda d: d.update(elements=[])), {}, DESIGN),
    ("two outfalls", replaced(SUBDIVISION, SECOND, '{"id": 2, '), {}, DESIGN),
    ("two trees designed", with_second_tree(SUBDIVISION, 90.5), {}, DESIGN),
    ("two trees, one refused", with_second_tree(FIRST_LAYOUT), {}, DESIGN),
    ("duplicate id", replaced(SUBDIVISION, '{"id": 3, "parent": 2,', '{"id": 2, "parent": 2,'), {},
     DESIGN),
    ("loop", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 3, '), {}, DESIGN),
    # ---- fields
    ("slope as text", replaced(SUBDIVISION, '"slope": 0.0045', '"slope": "0.0045"'), {}, DESIGN),
    ("slope null", replaced(SUBDIVISION, '"slope": 0.0045', '"slope": null'), {}, DESIGN),
    ("unknown key", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "slop": 0.01, '), {},
     DESIGN),
    ("key twice", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "slope": 0.01, '), {},
     DESIGN),
    ("result field as input", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "upHgl": 9, '),
     {}, DESIGN),
    ("huge number", replaced(SUBDIVISION, '"length": 320', '"length": 1e400'), {}, DESIGN),
    ("negative length", replaced(SUBDIVISION, '"length": 320', '"length": -320'), {}, DESIGN),
    ("negative length, check", replaced(SUBDIVISION, '"length": 320', '"length": -200'), {},
     ["check", "@P"]),
    ("manningN 0", replaced(SUBDIVISION, '"manningN": 0.013', '"manningN": 0'), {}, DESIGN),
    ("ground 1e7 ft up", replaced(SUBDIVISION, '"groundElev": 96.0', '"groundElev": 10000096.0'),
     {}, DESIGN),
    ("tailwater 1e16 ft up", replaced(SUBDIVISION, '"tailwaterElev": 91.25',
                                      '"tailwaterElev": 1e16'), {}, DESIGN),
    ("circle by givenRise alone", replaced(SUBDIVISION, SECOND, SECOND + '"givenRise": 36, '), {},
     DESIGN),
    ("circle by givenRise and givenSpan",
     replaced(SUBDIVISION, SECOND, SECOND + '"givenRise": 36, "givenSpan": 36, '), {}, DESIGN),
    ("inletTime", replaced(SUBDIVISION, '"overlandLength": 100, "overlandSlope": 0.02, '
                                        '"channelLength": 380, "channelVelocity": 2.0',
                           '"inletTime": 17.3'), {}, DESIGN),
    ("inletTime beside channelLength", replaced(SUBDIVISION, SECOND, SECOND + '"inletTime": 9, '),
     {}, DESIGN),
    ("runoffCoeff and areaAcres", replaced(SUBDIVISION, '"caFactor1": 0.55, "caFactor2": 2.4',
                                           '"runoffCoeff": 0.55, "areaAcres": 2.4'), {}, DESIGN),
    ("runoffCoeff beside caFactor1", replaced(SUBDIVISION, SECOND, SECOND + '"runoffCoeff": 0.5, '),
     {}, DESIGN),
    ("system field missing", replaced(SUBDIVISION, '"minPipeSize": 15.0,', ''), {}, DESIGN),
    ("system unknown key", replaced(SUBDIVISION, '"minPipeSize": 15.0,',
                                    '"minPipeSize": 15.0, "minPipeSise": 15.0,'), {}, DESIGN),
    # ---- text: titles and names
    ("title of 65,536 bytes", replaced(SUBDIVISION, '"Cedar Hollow subdivision, 10-year storm"',
                                       json.dumps("T" * 65536)), {}, DESIGN),
    ("title of 65,537 bytes", replaced(SUBDIVISION, '"Cedar Hollow subdivision, 10-year storm"',
                                       json.dumps("T" * 65537)), {}, DESIGN),
    ("title with control characters",
     replaced(SUBDIVISION, '"Cedar Hollow subdivision, 10-year storm"', '"A\\u001b[2J\\u0007B"'),
     {}, DESIGN),
    ("name with U+2028", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "MH\\u20281", '),
     {}, DESIGN),
    ("name with NBSP", replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "MH\\u00a01", '),
     {}, DESIGN),
    ("name with zero-width space",
     replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "MH\\u200b1", '), {}, DESIGN),
    ("name with a bidirectional override",
     replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "MH\\u202e1", '), {}, DESIGN),
    ("names twice", replaced(replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "A", '),
                             '{"id": 3, "parent": 2,', '{"id": 3, "parent": 2, "name": "A",'), {},
     DESIGN),
    ("names alike in NFC and NFD",
     replaced(replaced(SUBDIVISION, SECOND, '{"id": 2, "parent": 1, "name": "Caf\\u00e9", '),
              '{"id": 3, "parent": 2,', '{"id": 3, "parent": 2, "name": "Cafe\\u0301",'), {},
     DESIGN),
    ("trailing NUL", SUBDIVISION + "\0", {}, DESIGN),
    ("not UTF-8", replaced(SUBDIVISION, "Cedar", "C\udcffdar").encode("utf-8", "surrogateescape"),
     {}, DESIGN),
    ("not JSON", SUBDIVISION[:500], {}, DESIGN),
    ("a JSON array", "[1, 2]", {}, DESIGN),
    ("empty file", "", {}, DESIGN),
    ("byte-order mark", "\ufeff" + SUBDIVISION, {}, DESIGN),
    # ---- elements from CSV
    ("csv beside", with_document(csv_project), {"elements.csv": SEWER_CSV}, DESIGN),
    ("csv bad cell", with_document(csv_project),
     {"elements.csv": SEWER_CSV.replace("0.0045", "0.00x5")}, DESIGN),
    ("csv unknown column", with_document(csv_project),
     {"elements.csv": SEWER_CSV.replace("lossCoeff", "lossCoef")}, DESIGN),
    ("csv id 2.0", with_document(csv_project),
     {"elements.csv": SEWER_CSV.replace("\n2,1,", "\n2.0,1,")}, DESIGN),
    ("csv runoffCoeff and areaAcres", with_document(csv_project),
     {"elements.csv": SEWER_CSV.replace("caFactor1,caFactor2", "runoffCoeff,areaAcres")}, DESIGN),
    ("csv areaAcres beside caFactor2", with_document(csv_project),
     {"elements.csv": SEWER_CSV.replace("lossCoeff", "areaAcres")}, DESIGN),
    ("csv short row", with_document(csv_project),
     {"elements.csv": SEWER_CSV.replace(",0.55,2.1,0.15\n", ",0.55\n")}, DESIGN),
    ("csv missing", with_document(csv_project), {}, DESIGN),
    ("csv outside the folder", with_document(lambda d: (csv_project(d),
                                                        d.update(elementsCsv="../elements.csv"))),
     {}, DESIGN),
    # ---- storms
    ("storm without a name", replaced(STORMS, '{"name": "25-year", ', '{'), {}, DESIGN),
    ("storm name twice", replaced(STORMS, '"name": "25-year"', '"name": "10-year"'), {}, DESIGN),
    ("storm name with escapes", replaced(STORMS, '"name": "25-year"', '"name": "25\\u001b]0;x\\u0007"'),
     {}, DESIGN),
    ("storm names alike in NFC and NFD",
     replaced(replaced(STORMS, '"name": "25-year"', '"name": "Cafe\\u0301"'), '"10-year"',
              '"Caf\\u00e9"', 2), {}, DESIGN),
    ("storm name with a trailing space", replaced(STORMS, '"name": "25-year"', '"name": "10-year "'),
     {}, DESIGN),
    ("storm return period 2.5", replaced(STORMS, '"returnPeriod": 25', '"returnPeriod": 2.5'), {},
     DESIGN),
    ("storms empty", with_document(lambda d: d.update(storms=[]), STORMS), {}, DESIGN),
    # ---- the design refused
    ("design refused", FIRST_LAYOUT, {}, DESIGN),
    ("design refused, check", FIRST_LAYOUT, {}, ["check", "@P"]),
    # ---- outputs
    ("--csv onto the project", SUBDIVISION, {}, ["design", "@P", "--csv", "@P"]),
    ("--json onto the project", SUBDIVISION, {}, ["design", "@P", "--json", "@P"]),
    ("--csv onto the element file", with_document(csv_project), {"elements.csv": SEWER_CSV},
     ["design", "@P", "--csv", "@D/elements.csv"]),
    ("--json and --csv one file", SUBDIVISION, {},
     ["design", "@P", "--json", "@O/x", "--csv", "@O/x"]),
    ("output in a folder that is none", SUBDIVISION, {},
     ["design", "@P", "--json", "@O/none/results.json"]),
    ("output is a folder", SUBDIVISION, {}, ["design", "@P", "--json", "@O"]),
    ("--elements given, project lists its own", SUBDIVISION, {"elements.csv": SEWER_CSV},
     ["design", "@P", "--elements", "@D/elements.csv", "--json", "@O/results.json"]),
]


# The exit code each row must end with, on both faces: 0 designed (or checked), 1 input refused,
# 2 design refused, 3 output failed, 64 outputs that cannot go together.
REFUSED_INPUT = {
    "profile from a name that is none", "id 2.0", "parent 1.0", "parent 1e0", "shape 2.0",
    "invertGiven 1.5", "useIdfTable true", "unknown parent", "own parent", "no elements",
    "duplicate id", "loop", "slope as text", "slope null", "unknown key",
    "key twice", "result field as input", "huge number", "system field missing",
    "system unknown key", "title of 65,537 bytes", "name with a bidirectional override",
    "negative length", "negative length, check", "manningN 0", "ground 1e7 ft up",
    "tailwater 1e16 ft up", "circle by givenRise alone", "inletTime beside channelLength",
    "runoffCoeff beside caFactor1", "name with U+2028", "name with NBSP",
    "name with zero-width space", "names alike in NFC and NFD", "trailing NUL",
    "csv areaAcres beside caFactor2", "storm name with escapes",
    "storm names alike in NFC and NFD", "storm name with a trailing space",
    "names twice", "not UTF-8", "not JSON", "a JSON array", "empty file", "csv bad cell",
    "csv unknown column", "csv id 2.0", "csv short row", "csv missing", "csv outside the folder",
    "storm without a name", "storm name twice", "storm return period 2.5", "storms empty",
    "--elements given, project lists its own",
}
EXPECTED_EXIT = {
    **{name: 1 for name in REFUSED_INPUT},
    "design refused": 2, "two trees, one refused": 2,
    "output in a folder that is none": 3, "output is a folder": 3,
    "--csv onto the project": 64, "--json onto the project": 64,
    "--csv onto the element file": 64, "--json and --csv one file": 64,
}


def expand(argument, project, folder, outputs):
    return (argument.replace("@P", str(project)).replace("@D", str(folder))
            .replace("@O", str(outputs)))


def run(face, row, scratch):
    """Exit code, standard error, standard output and every output file of one face on one row."""
    name, text, files, arguments = row
    folder = scratch / face / "project"
    outputs = scratch / face / "out"
    folder.mkdir(parents=True)
    outputs.mkdir()
    project = folder / "project.json"
    project.write_bytes(text if isinstance(text, bytes) else text.encode("utf-8"))
    for file, content in files.items():
        (folder / file).write_text(content)
    argv = [expand(a, project, folder, outputs) for a in arguments]
    if face == "command":
        command = [ZEV, *argv]
    else:
        command = [PYTHON, "-m", "zev", *argv]
    environment = dict(os.environ, PYTHONPATH=PACKAGE_DIR, ZEV_LIBRARY=LIBZEV,
                       ZEV_PROJECT_LIBRARY=LIBZEVPROJECT, PYTHONDONTWRITEBYTECODE="1")
    done = subprocess.run(command, capture_output=True, env=environment, timeout=300,
                          cwd=scratch / face)
    # Paths differ between the two runs only by the face's folder.
    def same_paths(data):
        return data.replace(str(scratch / face).encode(), b"@")
    written = {path.name: path.read_bytes() for path in sorted(outputs.iterdir())
               if path.is_file()}
    return done.returncode, same_paths(done.stderr), same_paths(done.stdout), written


def main():
    failures = []
    for row in ROWS:
        with tempfile.TemporaryDirectory() as directory:
            scratch = pathlib.Path(directory)
            command = run("command", row, scratch)
            binding = run("binding", row, scratch)
        for what, a, b in zip(("exit code", "standard error", "standard output", "files"),
                              command, binding):
            if a != b:
                failures.append(f"{row[0]}: {what} differs:\n  zev:          {a!r:.600}\n"
                                f"  python -m zev: {b!r:.600}")
        expected = EXPECTED_EXIT.get(row[0], 0)
        if command[0] != expected:
            failures.append(f"{row[0]}: zev exits {command[0]}, not {expected}")
        print(f"{row[0]}: exit {command[0]}" + (f", {command[1].decode(errors='replace').strip()[:120]}"
                                                 if command[0] else ""))
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(ROWS)} rows, {len(failures)} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
