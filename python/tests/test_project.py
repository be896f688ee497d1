"""Project files: the binding reads what the command-line tool reads and gets what it gets.

The comparisons run the tool (ZEV_TOOL, set by CTest to the one just built) on the shipped
examples and compare its --json records with the binding's results field by field, exactly:
both drive the same library through the same calls, so any difference is a fault in the order
of additions, the parameters or the conversion of a record.
"""

import json
import math
import os
import subprocess

import pytest

import zev
from zev import storms
from conftest import SOURCE_ROOT

EXAMPLES = sorted((SOURCE_ROOT / "examples").glob("*.json"))
TOOL = os.environ.get("ZEV_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="ZEV_TOOL names no command-line tool")


def tool_records(project, tmp_path):
    out = tmp_path / "tool.json"
    run = subprocess.run([TOOL, "design", str(project), "--json", str(out)],
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    return json.loads(out.read_text())


def differences(expected, actual, where=""):
    """Paths at which two JSON values differ, NaN equal to NaN."""
    if isinstance(expected, dict) and isinstance(actual, dict):
        found = [f"{where}.{k}: missing on one side" for k in expected.keys() ^ actual.keys()]
        for key in expected.keys() & actual.keys():
            found += differences(expected[key], actual[key], f"{where}.{key}")
        return found
    if isinstance(expected, list) and isinstance(actual, list) and len(expected) == len(actual):
        return [d for i, (e, a) in enumerate(zip(expected, actual))
                for d in differences(e, a, f"{where}[{i}]")]
    same = expected == actual or (isinstance(expected, float) and isinstance(actual, float)
                                  and math.isnan(expected) and math.isnan(actual))
    return [] if same else [f"{where}: tool {expected!r}, binding {actual!r}"]


def test_examples_are_shipped():
    assert EXAMPLES, "no example projects in examples/"


@needs_tool
@pytest.mark.parametrize("example", EXAMPLES, ids=[e.name for e in EXAMPLES])
def test_design_matches_the_tool(lib, example, tmp_path):
    with zev.Network.from_project(example, library=lib) as net:
        net.design()
        ours = json.loads(json.dumps(net.results_document()))  # as a JSON reader sees the file
        net.write_results(tmp_path / "ours.json")
        # A project with storms: the check storms' records follow the design storm's.
        with_storms = json.loads(json.dumps(storms.results_document(net, net.check_storms())))
    assert differences(tool_records(example, tmp_path), with_storms) == []
    # The file is written from the records directly: it must be the text json.dump gives.
    assert (tmp_path / "ours.json").read_text() == json.dumps(ours, indent=2) + "\n"


def test_results_file_of_an_unfinished_design_is_the_text_of_results(lib, tmp_path):
    """No title, and a design stopped part-way: fields no analysis wrote show the inputs."""
    with zev.Network(system=MINIMAL["system"], library=lib) as net:
        net.add(MINIMAL["elements"][0])
        net.add(dict(MINIMAL["elements"][1], givenDesignFlow=1e-8, caFactor1=1e6,
                     caFactor2=1e6))
        with pytest.raises(zev.ZevError):
            net.design()
        net.write_results(tmp_path / "ours.json")
        expected = json.dumps(net.results_document(), indent=2) + "\n"
    assert (tmp_path / "ours.json").read_text() == expected


@needs_tool
def test_a_changed_size_designs_as_the_tool_designs_the_saved_project(lib, tmp_path):
    example = SOURCE_ROOT / "examples" / "subdivision.json"
    with zev.Network.from_project(example, library=lib) as net:
        net.design()
        sewer = next(e for e in net.elements() if e["rise"] > 0)
        larger = sewer["rise"] + 6.0  # in, the next size up or more
        net.update(sewer["id"], givenRise=larger, givenSpan=larger)
        net.design()
        changed = net.results_document()
        net.save_project(tmp_path / "changed.json")
    assert next(e for e in changed["elements"] if e["id"] == sewer["id"])["rise"] == larger
    assert differences(tool_records(tmp_path / "changed.json", tmp_path),
                       json.loads(json.dumps(changed))) == []


MINIMAL = {
    "system": {"useIdfTable": 1, "idfTable": [6.0, 5.0, 4.0, 3.4, 3.0, 2.4, 1.6],
               "urbanCoeffLimit": 0.4, "maxOverlandRural": 300.0, "maxOverlandUrban": 100.0,
               "useRegionalTc": 1, "minPipeSize": 15.0, "pressureVelocity": 3.0,
               "tailwaterElev": 91.0, "minTrenchWidth": 3.0, "trenchSideSlope": 1.0},
    "elements": [{"id": 1, "groundElev": 92.0},
                 {"id": 2, "parent": 1, "groundElev": 96.0, "length": 300, "slope": 0.005,
                  "upInvert": 88.0, "invertGiven": 1, "manningN": 0.013}],
}


def with_element_field(name, value):
    project = json.loads(json.dumps(MINIMAL))
    project["elements"][1][name] = value
    return json.dumps(project)


def without_system_field(name):
    project = json.loads(json.dumps(MINIMAL))
    del project["system"][name]
    return json.dumps(project)


def with_csv(name):
    project = json.loads(json.dumps(MINIMAL))
    del project["elements"]
    project["elementsCsv"] = name
    return json.dumps(project)


# The project text, and words the refusal must hold.
@pytest.mark.parametrize("text, words", [
    (with_element_field("rise", 24.0), "rise"),  # a result: sizing would overwrite it
    (with_element_field("slope", None).replace("null", "NaN"), "NaN"),
    (json.dumps(MINIMAL)[:-1] + ', "system": {}}', "twice"),
    (without_system_field("tailwaterElev"), "tailwaterElev"),
    (with_element_field("manningN", None).replace(', "manningN": null', ""), "manningN"),
    (with_csv("../elements.csv"), "may not leave"),
    (with_csv("/etc/elements.csv"), "relative"),
    (json.dumps(dict(MINIMAL, elementsCsv="e.csv")), "given more than once"),
], ids=["result field", "NaN", "duplicate key", "missing parameter", "sewer without roughness",
        "csv outside the folder", "absolute csv path", "elements twice"])
def test_project_refusals(tmp_path, text, words):
    path = tmp_path / "project.json"
    path.write_text(text)
    with pytest.raises(ValueError, match=words):
        zev.load_project(path)


def test_elements_from_a_csv_file_next_to_the_project(lib, tmp_path):
    (tmp_path / "elements.csv").write_text(
        "\ufeffid, parent ,groundElev,length,slope,upInvert,invertGiven,manningN,givenRise\n"
        "1,,92.0,,,,,,\n"
        "\n"
        "2,1,96.0,300,0.005,88.0,1,0.013,\n")
    (tmp_path / "project.json").write_text(with_csv("elements.csv"))
    project = zev.load_project(tmp_path / "project.json")
    assert project["elements"] == [{"id": 1, "groundElev": 92.0}, MINIMAL["elements"][1]]
