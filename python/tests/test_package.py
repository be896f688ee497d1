"""The package's Python face: records by attribute and by header name, the results table as
the command writes it, the DataFrame, and `python -m zev design` against the `zev` command."""

import importlib.util
import json
import subprocess
import sys
import typing

import pytest

import zev
from test_storms import with_soil
from conftest import SOURCE_ROOT, binding_environment
from test_project import EXAMPLES, TOOL, differences, needs_tool
from zev import fields, records

SUBDIVISION = SOURCE_ROOT / "examples" / "subdivision.json"
STORMS = SOURCE_ROOT / "examples" / "subdivision-storms.json"


@pytest.fixture(scope="module")
def designed():
    """The results and system of the shipped example, designed."""
    with zev.Network.from_project(SUBDIVISION) as net:
        net.design()
        yield net.results(), net.system(), net.results_frame() if _has_pandas() else None


def _has_pandas():
    return importlib.util.find_spec("pandas") is not None


def test_every_field_reads_the_same_by_attribute_and_by_header_name(designed):
    results, system, _ = designed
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


def run_module(*args, cwd):
    return subprocess.run([sys.executable, "-m", "zev", *map(str, args)], cwd=cwd,
                          env=binding_environment(), capture_output=True, text=True, check=False)


def run_tool(*args, cwd):
    return subprocess.run([TOOL, *map(str, args)], cwd=cwd, capture_output=True, text=True,
                          check=False)


def with_plan_data(tmp_path):
    """The shipped example with names (one needing CSV quotes), coordinates and a cover."""
    project = json.loads(SUBDIVISION.read_text())
    for index, element in enumerate(project["elements"]):
        element["name"] = f'MH-{element["id"]}, "north"' if index % 2 else f"MH{element['id']}"
        element["x"], element["y"] = 100.0 * index, 50.5 * index
    project.update(project="Subdivision, phase 2", engineer="R. Doe", crs="EPSG:2263",
                   checks={"minCover": 3, "maxVelocity": 10})
    path = tmp_path / "named.json"
    path.write_text(json.dumps(project))
    return path


def with_elements_option(tmp_path):
    """The shipped example's parameters, the elements from a CSV file named on the line."""
    project = json.loads(SUBDIVISION.read_text())
    del project["elements"]
    path = tmp_path / "parameters.json"
    path.write_text(json.dumps(project))
    return path, ["--elements", SOURCE_ROOT / "examples" / "harbor-point-elements.csv"]


def storms_with_soil(tmp_path):
    """A design storm and two check storms, one catchment given by its soil."""
    path = tmp_path / "storms.json"
    path.write_text(json.dumps(with_soil(json.loads(STORMS.read_text()))))
    return path


@needs_tool
@pytest.mark.parametrize("example", [*EXAMPLES, with_plan_data, with_elements_option, STORMS,
                                     storms_with_soil],
                         ids=[e.name for e in EXAMPLES] + ["with plan data", "--elements",
                                                           "storms", "storms with soil"])
def test_python_m_zev_design_gives_what_the_command_gives(example, tmp_path):
    example = example(tmp_path) if callable(example) else example
    example, options = example if isinstance(example, tuple) else (example, [])
    ours = run_module("design", example, *options, "--json", "ours.json", "--csv", "ours.csv",
                      cwd=tmp_path)
    theirs = run_tool("design", example, *options, "--json", "tool.json", "--csv", "tool.csv",
                      cwd=tmp_path)
    assert (ours.returncode, theirs.returncode) == (0, 0), ours.stderr + theirs.stderr
    assert ours.stdout == theirs.stdout
    assert (tmp_path / "ours.csv").read_bytes() == (tmp_path / "tool.csv").read_bytes()
    assert differences(json.loads((tmp_path / "tool.json").read_text()),
                       json.loads((tmp_path / "ours.json").read_text())) == []


@needs_tool
@pytest.mark.parametrize("args, code", [
    (["design", "absent.json"], 1),
    (["design", "broken.json"], 1),
    (["design", "unsized.json"], 2),
    (["design"], 64),
    (["draw", "x.json"], 64),
], ids=["missing file", "not JSON", "design stops", "no project", "unknown command"])
def test_python_m_zev_exits_as_the_command_does(tmp_path, args, code):
    (tmp_path / "broken.json").write_text("{")
    project = json.loads(SUBDIVISION.read_text())
    project["elements"][1]["manningN"] = 1e-12  # no size can be computed
    (tmp_path / "unsized.json").write_text(json.dumps(project))
    if args == ["design"]:
        theirs = code  # the command designs its shipped example; the module asks for a project
    else:
        theirs = run_tool(*args, cwd=tmp_path).returncode
    ours = run_module(*args, cwd=tmp_path)
    assert (ours.returncode, theirs) == (code, code), ours.stderr
    assert ours.stderr.startswith("zev: ") or code == 64


@needs_tool
def test_results_frame_equals_the_command_csv(designed, tmp_path):
    pandas = pytest.importorskip("pandas")
    results, _, frame = designed
    assert run_tool("design", SUBDIVISION, "--csv", "tool.csv", cwd=tmp_path).returncode == 0
    table = pandas.read_csv(tmp_path / "tool.csv", index_col="id", keep_default_na=False,
                            float_precision="round_trip")
    # The command's columns by the frame's names for the same quantities.
    frame_names = {"parent": "parent", "rise_in": "rise_in", "span_in": "span_in",
                   "calc_rise_in": "calc_rise_in", "calc_span_in": "calc_span_in",
                   "slope_ft_per_ft": "slope_ft_per_ft", "design_flow_cfs": "design_flow_cfs",
                   "full_section_velocity_ft_per_s": "full_state_velocity_ft_per_s",
                   "design_duration_min": "design_tc_min",
                   "intensity_in_per_hr": "design_intensity_in_per_hr",
                   "normal_velocity_ft_per_s": "normal_state_velocity_ft_per_s",
                   "normal_depth_in": "normal_state_depth_in",
                   "critical_depth_in": "critical_state_depth_in",
                   "up_hgl_ft": "up_hgl_ft", "down_hgl_ft": "down_hgl_ft",
                   "up_egl_ft": "up_egl_ft", "down_egl_ft": "down_egl_ft",
                   "up_cover_ft": "up_cover_ft", "down_cover_ft": "down_cover_ft",
                   "excavation_cu_ft": "excavation_volume_cu_ft"}
    sewers = frame.loc[table.index]
    assert list(frame.index) == [e.id for e in results]
    for csv_name, frame_name in frame_names.items():
        assert list(sewers[frame_name]) == list(table[csv_name]), csv_name
    capacity = sewers.capacity_state_velocity_ft_per_s * sewers.capacity_state_area_sq_in / 144
    assert list(capacity) == list(table["capacity_cfs"])
    assert pandas.isna(frame.loc[results[0].id, "parent"])


@needs_tool
@pytest.mark.parametrize("example", EXAMPLES, ids=[e.name for e in EXAMPLES])
def test_python_m_zev_profile_follows_the_command_designs_path(example, tmp_path):
    """The profile runs from the element farthest from the outfall along the sewers (the first
    such in the project) down to the outfall, with the command's design values."""
    assert run_tool("design", example, "--json", "tool.json", cwd=tmp_path).returncode == 0
    records = json.loads((tmp_path / "tool.json").read_text())["elements"]
    by_id = {r["id"]: r for r in records}

    def station(record):
        return 0.0 if "parent" not in record else station(by_id[record["parent"]]) + record["length"]

    farthest = max(records, key=station)
    path = [farthest]
    while "parent" in path[-1]:
        path.append(by_id[path[-1]["parent"]])
    ours = run_module("profile", example, "--csv", "profile.csv", cwd=tmp_path)
    assert ours.returncode == 0, ours.stderr
    pandas = pytest.importorskip("pandas")
    table = pandas.read_csv(tmp_path / "profile.csv", float_precision="round_trip")
    assert list(table["id"]) == [r["id"] for r in reversed(path)]
    assert list(table["station_ft"]) == [station(r) for r in reversed(path)]
    assert list(table["up_hgl_ft"]) == [r["upHgl"] for r in reversed(path)]
    assert list(table["down_egl_ft"][1:]) == [r["downEgl"] for r in reversed(path[:-1])]


@needs_tool
@pytest.mark.parametrize("start", ["1", "999"], ids=["the outfall", "an unknown id"])
def test_python_m_zev_profile_refuses_a_start_as_the_command_does(tmp_path, start):
    ours = run_module("profile", SUBDIVISION, "--from", start, cwd=tmp_path)
    theirs = run_tool("profile", SUBDIVISION, "--from", start, "--svg", "p.svg", cwd=tmp_path)
    assert (ours.returncode, ours.stderr) == (theirs.returncode, theirs.stderr) != (0, "")


@needs_tool
def test_python_m_zev_reports_a_full_standard_output_as_the_command_does(tmp_path):
    with open("/dev/full", "w") as full:
        ours = subprocess.run([sys.executable, "-m", "zev", "design", str(SUBDIVISION)],
                              stdout=full, stderr=subprocess.PIPE, text=True, cwd=tmp_path,
                              env=binding_environment(), check=False)
        theirs = subprocess.run([TOOL, "design", str(SUBDIVISION)], stdout=full,
                                stderr=subprocess.PIPE, text=True, cwd=tmp_path, check=False)
    assert (ours.returncode, ours.stderr) == (theirs.returncode, theirs.stderr) != (0, "")
