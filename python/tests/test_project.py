"""Project files and outputs: the host library reads and writes them, the package hands over the
paths and turns its refusals into exceptions with their parts.

The outputs are compared byte for byte with the zev command's (ZEV_TOOL): both are the same
library's writers, so a difference is a fault in the way the package asks for them.
"""

import json
import os

import pytest

import zev
from conftest import EXAMPLES, STORMS, SUBDIVISION, differences, run_tool
from test_network import PROJECT


def test_examples_are_shipped():
    assert EXAMPLES, "no example projects in examples/"


@pytest.mark.parametrize("example", EXAMPLES, ids=[e.name for e in EXAMPLES])
def test_outputs_are_the_commands_byte_for_byte(lib, tool, example, tmp_path):
    theirs = run_tool(tool, "design", example, "--quiet", "--json", "tool.json", "--csv",
                      "tool.csv", cwd=tmp_path)
    assert theirs.returncode == 0, theirs.stderr
    with zev.Network.from_project(example, library=lib) as net:
        net.design()
        net.write_results(tmp_path / "ours.json")
        net.to_csv(tmp_path / "ours.csv")
        document = net.results_document()
    for kind in ("json", "csv"):
        assert (tmp_path / f"ours.{kind}").read_bytes() == (tmp_path / f"tool.{kind}").read_bytes()
    assert differences(json.loads((tmp_path / "tool.json").read_text()), document) == []


def write(folder, name, text):
    path = folder / name
    path.write_text(text)
    return path


def project_text(**element_two):
    project = json.loads(json.dumps(PROJECT))
    project["elements"][2].update(element_two)
    return json.dumps(project, indent=2)


def position(text, token, line_of):
    """(line, column) of the first `token` in the text after `line_of`, from 1."""
    offset = text.index(token, text.index(line_of))
    return text.count("\n", 0, offset) + 1, offset - text.rfind("\n", 0, offset)


def text_for_a_number(folder):
    text = project_text(slope="0.01")
    line, column = position(text, '"0.01"', '"id": 3')
    return write(folder, "p.json", text), dict(
        file="p.json", line=line, column=column, element=3, field="slope")


def named_element(folder):
    text = project_text(name="MH 3", lenght=5)
    return write(folder, "p.json", text), dict(file="p.json", element=3, element_name="MH 3",
                                                field="lenght")


def not_json(folder):
    return write(folder, "p.json", '{"system": {}\n  "elements": []}'), dict(
        file="p.json", line=2, element=None)


def missing_file(folder):
    return folder / "absent.json", dict(file="absent.json", line=None, element=None)


def csv_cell(folder):
    write(folder, "e.csv", "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN\n"
                           "1,,96,,,,,\n"
                           "2,1,100,250,0.01,93,one,0.013\n")
    project = {key: value for key, value in PROJECT.items() if key != "elements"}
    return write(folder, "p.json", json.dumps(dict(project, elementsCsv="e.csv"))), dict(
        file="e.csv", line=3, element=2, field="invertGiven")


CASES = [text_for_a_number, named_element, not_json, missing_file, csv_cell]


@pytest.mark.parametrize("make", CASES, ids=[c.__name__ for c in CASES])
def test_input_error_carries_the_parts_of_the_message(lib, tmp_path, make, monkeypatch):
    monkeypatch.chdir(tmp_path)  # relative names, as the messages quote them
    path, parts = make(tmp_path)
    with pytest.raises(zev.InputError) as raised:
        zev.Network.from_project(os.path.basename(path), library=lib)
    error = raised.value
    assert {key: getattr(error, key) for key in parts} == parts, str(error)
    assert isinstance(error, ValueError) and error.source == parts["file"]
    assert str(error).startswith(parts["file"]) and str(error).isprintable()


def test_an_output_naming_an_input_is_refused_and_the_input_kept(lib, tmp_path):
    path = write(tmp_path, "p.json", json.dumps(PROJECT))
    with zev.Network.from_project(path, library=lib) as net:
        for output in (net.write_results, net.to_csv, net.save_project):
            with pytest.raises(zev.UsageError):
                output(path)
        with pytest.raises(zev.UsageError):  # two outputs naming one file
            net.write((zev.Output.JSON, tmp_path / "r"), (zev.Output.CSV, tmp_path / "r"))
    assert json.loads(path.read_text()) == PROJECT
    assert sorted(p.name for p in tmp_path.iterdir()) == ["p.json"]


def test_an_output_that_cannot_be_written_raises_output_error(lib, tmp_path):
    kept = write(tmp_path, "results.csv", "kept")
    with zev.Network.from_project(PROJECT, library=lib) as net:
        with pytest.raises(zev.OutputError) as raised:
            net.write((zev.Output.CSV, kept), (zev.Output.JSON, tmp_path / "absent" / "r.json"))
    assert isinstance(raised.value, OSError) and "r.json" in str(raised.value)
    assert kept.read_text() == "kept"  # whole or nothing: the CSV was not written either


def test_project_round_trip(lib, tmp_path):
    with zev.Network.from_project(STORMS, library=lib) as net:
        net.update(2, givenRise=30.0, givenSpan=30.0)
        net.save_project(tmp_path / "changed.json")
        edited = net.to_project()
    assert json.loads((tmp_path / "changed.json").read_text()) == edited
    assert zev.load_project(tmp_path / "changed.json", library=lib) == edited
    assert edited["elements"][1]["givenRise"] == 30.0
    original = json.loads(STORMS.read_text())
    assert edited["storms"] == original["storms"] and edited["system"] == original["system"]
    zev.save_project(tmp_path / "again.json", edited, library=lib)
    assert zev.load_project(tmp_path / "again.json", library=lib) == edited


def test_a_project_dict_designs_as_its_file(lib):
    with zev.Network.from_project(SUBDIVISION, library=lib) as net:
        net.design()
        from_file = net.results_document()
    with zev.Network.from_project(json.loads(SUBDIVISION.read_text()), library=lib) as net:
        net.design()
        assert differences(from_file, net.results_document()) == []
