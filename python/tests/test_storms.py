"""Design storm and check storms: the binding gets what `zev design` gets, storm by storm.

The command's --json holds the design storm's records and, under "checkStorms", every check
storm's records on the network as designed; the binding's results_document() and check_storms()
must equal them exactly, both hosts driving the same library with the same records.
"""

import copy
import json
import re
import subprocess

import pytest

import zev
from conftest import SOURCE_ROOT
from test_project import TOOL, differences, needs_tool

STORMS = json.loads((SOURCE_ROOT / "examples/subdivision-storms.json").read_text())


def with_soil(project, group="C", percent=65.0):
    """The project with element 2's catchment given by its soil in place of caFactor1."""
    project = copy.deepcopy(project)
    element = project["elements"][1]
    del element["caFactor1"]
    element.update(soilGroup=group, imperviousness=percent)
    return project


def run_tool(project, tmp_path, *options):
    path = tmp_path / "project.json"
    path.write_text(json.dumps(project))
    return subprocess.run([TOOL, "design", str(path), *options], capture_output=True, text=True,
                          check=False), path


@needs_tool
@pytest.mark.parametrize("project", [STORMS, with_soil(STORMS)], ids=["caFactor1", "soil"])
def test_every_storm_matches_the_tool(lib, project, tmp_path):
    run, path = run_tool(project, tmp_path, "--json", str(tmp_path / "tool.json"))
    assert run.returncode == 0, run.stderr
    tool = json.loads((tmp_path / "tool.json").read_text())
    with zev.Network.from_project(path, library=lib) as net:
        checks = net.check_storms()
        design = json.loads(json.dumps(net.results_document()))
    assert [storm.name for storm in net.storms] == ["10-year", "25-year", "100-year"]
    assert differences(tool["elements"], design["elements"]) == []
    assert differences(tool["system"], design["system"]) == []
    ours = json.loads(json.dumps([storm.to_document() for storm in checks.values()]))
    assert differences(tool["checkStorms"], ours) == []


@needs_tool
def test_surcharged_and_flooded_as_the_tool_lists_them(lib, tmp_path):
    run, path = run_tool(STORMS, tmp_path)
    assert run.returncode == 0, run.stderr
    listed = re.findall(r"Sewers that surcharge: (.*)\nManholes whose water reaches the rim: (.*)",
                        run.stdout)
    with zev.Network.from_project(path, library=lib) as net:
        checks = list(net.check_storms().values())
    assert len(listed) == len(checks) == 2
    for storm, (surcharged, flooded) in zip(checks, listed):
        assert ", ".join(map(str, storm.surcharged)) == surcharged
        assert [int(tag) for tag in re.findall(r"(\d+) \(water", flooded)] == storm.flooded
    # The 100-year storm floods manhole 4 (water at 99.91 ft, rim 99.50 ft).
    assert 4 in checks[1].flooded and checks[1].freeboard[4] == pytest.approx(-0.41, abs=0.005)


def test_check_storms_keep_the_design_and_raise_the_grade_lines(lib):
    with zev.Network.from_project(with_soil(STORMS), library=lib) as net:
        checks = net.check_storms()
        designed = net.results()  # the design storm's, as before the checks
    runs = [designed] + [storm.elements for storm in checks.values()]
    for lower, higher in zip(runs, runs[1:]):
        for before, after, design in zip(lower, higher, designed):
            if net.parent(design.id) is None:
                continue
            assert (after.rise, after.span, after.up_invert) == (
                design.rise, design.span, design.up_invert)
            assert after.up_hgl >= before.up_hgl
    # The soil's coefficient follows each storm's return period, through the library.
    for storm, run in zip(net.storms, runs):
        assert run[1].ca_factor1 == zev.runoff_coeff(soil_group="C", return_period=storm.return_period,
                                                     impervious_percent=65.0)


def test_project_round_trip_keeps_storms_and_soil(lib, tmp_path):
    project = with_soil(STORMS)
    with zev.Network.from_project(project, library=lib) as net:
        written = net.to_project()
    assert written["storms"] == project["storms"] and written["designStorm"] == "10-year"
    assert not set(zev.storms.INTENSITY_FIELDS) & set(written["system"])
    element = written["elements"][1]
    assert "caFactor1" not in element and (element["soilGroup"], element["imperviousness"]) == (
        "C", 65.0)


def _drop(*keys):
    def change(p):
        for key in keys:
            p.pop(key)
    return change


def _element(**fields):
    def change(p):
        p["elements"][1].update(fields)
        p["elements"][1] = {k: v for k, v in p["elements"][1].items() if v is not None}
    return change


def _formula_in_system(p):
    p["system"].update(useIdfTable=0, idfCoeff1=70.0, idfCoeff2=1.0, idfTimeOffset=12.0,
                       idfExponent=0.78)


def _soil_without_storms(p):
    _drop("storms", "designStorm")(p)
    _formula_in_system(p)
    _element(caFactor1=None, soilGroup="B", imperviousness=40)(p)


REFUSED = [
    ("both coefficient and soil", _element(soilGroup="B", imperviousness=40),
     "give the runoff coefficient or the soil it follows from, not both"),
    ("soil without storms", _soil_without_storms,
     "whose runoff coefficient follows a storm's return period"),
    ("soil group E", _element(caFactor1=None, soilGroup="E", imperviousness=40),
     "must be the hydrologic soil group A, B, C or D"),
    ("soil without imperviousness", _element(caFactor1=None, soilGroup="B"),
     '"soilGroup" without "imperviousness"'),
    ("imperviousness above 100", _element(caFactor1=None, soilGroup="B", imperviousness=120),
     "must be a percentage from 0 to 100"),
    ("unknown design storm", lambda p: p.update(designStorm="5-year"),
     '"designStorm" names "5-year", which is not among the storms'),
    ("no design storm among several", _drop("designStorm"), 'several storms and no "designStorm"'),
    ("design storm without storms", lambda p: (_drop("storms")(p), _formula_in_system(p)),
     '"designStorm" without "storms"'),
    ("two storms one name", lambda p: p["storms"][2].update(name="25-year"),
     'two storms are named "25-year"'),
    ("intensity in both", lambda p: p["system"].update(idfCoeff1=70.0),
     "the storms give the intensity relations"),
    ("storm without its formula", lambda p: p["storms"][1].pop("idfExponent"),
     '"storms" entry 2: no "idfExponent"'),
    ("return period not whole", lambda p: p["storms"][1].update(returnPeriod=2.5),
     '"returnPeriod" must be a whole number'),
    ("unknown storm key", lambda p: p["storms"][0].update(duration=60), "unknown key \"duration\""),
]


@needs_tool
@pytest.mark.parametrize("change, message", [r[1:] for r in REFUSED], ids=[r[0] for r in REFUSED])
def test_refused_by_both_hosts(lib, change, message, tmp_path):
    project = copy.deepcopy(STORMS)
    change(project)
    run, path = run_tool(project, tmp_path)
    assert run.returncode == 1 and message in run.stderr, run.stderr
    with pytest.raises(zev.InputError, match=re.escape(message)):
        zev.Network.from_project(path, library=lib)


def test_soil_without_storms_refused_at_design_of_a_network_built_by_hand(lib):
    system = dict(STORMS["storms"][0], **STORMS["system"])
    del system["name"], system["returnPeriod"]
    with zev.Network(system=system, elements=with_soil(STORMS)["elements"], library=lib) as net:
        with pytest.raises(zev.InputError, match="follows a storm's return period"):
            net.design()
        net.set_storms(STORMS["storms"], "10-year")
        net.design()
        assert net.element(2).ca_factor1 == zev.runoff_coeff(
            soil_group="C", return_period=10, impervious_percent=65.0)
