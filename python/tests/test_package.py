"""The package's Python face: records by attribute and by header name, the DataFrame, the
profile, and `python -m zev` against the `zev` command."""

import json
import subprocess
import sys
import typing

import pytest

import zev
from conftest import (
    EXAMPLES, STORMS, SUBDIVISION, SOURCE_ROOT, binding_environment, run_module, run_tool,
)
from zev import fields, records


@pytest.fixture(scope="module")
def designed():
    """The shipped example, designed: its results, parameters and names."""
    with zev.Network.from_project(SUBDIVISION) as net:
        net.design()
        yield net


def test_every_field_reads_the_same_by_attribute_and_by_header_name(designed):
    results, system = designed.results(), designed.system()
    for view, table in [(e, fields.MANHOLE_SEWER) for e in results] + [(system, fields.SYSTEM_PARAM)]:
        for field in table:
            if field.name.startswith("reserved"):
                continue
            by_attribute = getattr(view, records.snake_case(field.name))
            by_name = view[field.name]
            if field.ctype == "FlowState":
                assert by_attribute._asdict() == {records.snake_case(k): v
                                                  for k, v in by_name.items()}
            else:
                assert by_attribute == (tuple(by_name) if field.count > 1 else by_name)
    assert results[1].normal_state.depth == results[1]["normalState"]["depth"] > 0


def test_attributes_are_typed_and_documented_with_units():
    hints = typing.get_type_hints(zev.records.Element)
    assert hints["up_hgl"] is float and hints["id"] is int
    assert hints["normal_state"] is zev.FlowState
    assert "ft" in zev.records.Element.up_hgl.__doc__
    assert zev.records.Element.given_rise.__doc__.startswith("givenRise, in")
    assert (SOURCE_ROOT / "python" / "zev" / "py.typed").exists()


def test_results_frame_holds_every_record(designed, pandas):
    frame = designed.results_frame()
    results = designed.results()
    assert list(frame.index) == [e.id for e in results] and frame.index.name == "id"
    assert pandas.isna(frame.loc[results[0].id, "parent"])
    assert list(frame["parent"][1:]) == [e.parent for e in results[1:]]
    assert list(frame["name"]) == [designed.name(e.id) for e in results]
    assert list(frame["up_hgl_ft"]) == [e.up_hgl for e in results]
    assert list(frame["normal_state_depth_in"]) == [e.normal_state.depth for e in results]
    assert list(frame["excavation_volume_cu_ft"]) == [e.excavation_volume for e in results]


def test_profile_points_are_the_profile_csv(designed, tmp_path):
    points = designed.profile()
    designed.write_profile(tmp_path / "profile.csv")
    rows = (tmp_path / "profile.csv").read_text().splitlines()
    assert rows[0].split(",")[:3] == ["id", "name", "station_ft"] and len(rows) == len(points) + 1
    outfall, *path = points
    assert designed.parent(outfall.id) is None and outfall.station == 0.0
    assert outfall.down_hgl is None and path[0].down_hgl is not None
    for lower, upper in zip(points, points[1:]):
        assert designed.parent(upper.id) == lower.id and upper.station > lower.station
    element = designed.element(path[-1].id)
    assert (path[-1].up_hgl, path[-1].rise) == (element.up_hgl, element.rise)
    start = designed.profile(start=path[0].id)
    assert [p.id for p in start] == [outfall.id, path[0].id]


def storms_with_check_refused(tmp_path):
    project = json.loads(STORMS.read_text())
    project["storms"][1]["idfCoeff1"] = 1e-9
    (tmp_path / "refused.json").write_text(json.dumps(project))
    return ["design", "refused.json"]


def unsized(tmp_path):
    project = json.loads(SUBDIVISION.read_text())
    project["elements"][1]["manningN"] = 1e-12  # no size can be computed
    (tmp_path / "unsized.json").write_text(json.dumps(project))
    return ["design", "unsized.json"]


def broken(tmp_path):
    (tmp_path / "broken.json").write_text("{")
    return ["design", "broken.json"]


def with_elements_option(tmp_path):
    """The shipped example's parameters, the elements from a CSV file named on the line."""
    project = json.loads(SUBDIVISION.read_text())
    del project["elements"]
    (tmp_path / "parameters.json").write_text(json.dumps(project))
    return ["design", "parameters.json", "--elements",
            SOURCE_ROOT / "examples" / "harbor-point-elements.csv"]


def project_copy(tmp_path):
    (tmp_path / "p.json").write_text(SUBDIVISION.read_text())
    return "p.json"


# What each case runs, given the folder it runs in, and the exit code both must give.
RUNS = {
    **{f"design {e.name}": (lambda t, e=e: ["design", e, "--json", "out.json", "--csv",
                                             "out.csv"], 0) for e in EXAMPLES},
    "design to standard output": (lambda t: ["design", SUBDIVISION, "--csv", "-"], 0),
    "check": (lambda t: ["check", SUBDIVISION], 0),
    "profile": (lambda t: ["profile", SUBDIVISION], 0),
    "profile from a name": (lambda t: ["profile", SOURCE_ROOT / "examples/cedar-hollow-plan.json",
                                       "--from", "MH 1-6"], 0),
    "--elements": (with_elements_option, 0),
    "missing file": (lambda t: ["design", "absent.json"], 1),
    "not JSON": (broken, 1),
    "design stops": (unsized, 2),
    "check storm stops": (storms_with_check_refused, 2),
    "profile from the outfall": (lambda t: ["profile", SUBDIVISION, "--from", "1"], 1),
    "output names the project": (lambda t: ["design", project_copy(t), "--json", "p.json"], 64),
    "output cannot be written": (lambda t: ["design", SUBDIVISION, "--csv", "absent/t.csv"], 3),
    "no project": (lambda t: ["design"], 64),
}


@pytest.mark.parametrize("make, code", RUNS.values(), ids=RUNS)
def test_python_m_zev_gives_what_the_command_gives(tool, tmp_path, make, code):
    args = make(tmp_path)
    ours = run_module(*args, cwd=tmp_path)
    if args == ["design"]:  # the command designs its shipped example; the module asks for one
        assert ours.returncode == code and ours.stderr
        return
    ours_files = {p.name: p.read_bytes() for p in tmp_path.glob("out.*")}
    theirs = run_tool(tool, *args, cwd=tmp_path)
    if args[0] == "profile":  # the command draws; the module gives the CSV
        theirs = run_tool(tool, *args, "--svg", "p.svg", cwd=tmp_path)
    assert (ours.returncode, theirs.returncode) == (code, code), ours.stderr + theirs.stderr
    assert ours.stderr == theirs.stderr
    if args[0] != "profile":
        assert ours.stdout == theirs.stdout
    assert ours_files == {p.name: p.read_bytes() for p in tmp_path.glob("out.*")}


def test_python_m_zev_reports_a_full_standard_output_as_the_command_does(tool, tmp_path):
    with open("/dev/full", "w") as full:
        ours = subprocess.run([sys.executable, "-m", "zev", "design", str(SUBDIVISION)],
                              stdout=full, stderr=subprocess.PIPE, text=True, cwd=tmp_path,
                              env=binding_environment(), check=False)
        theirs = subprocess.run([tool, "design", str(SUBDIVISION)], stdout=full,
                                stderr=subprocess.PIPE, text=True, cwd=tmp_path, check=False)
    assert (ours.returncode, ours.stderr) == (theirs.returncode, theirs.stderr)
    assert ours.returncode == 3 and ours.stderr
