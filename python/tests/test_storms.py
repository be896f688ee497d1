"""Design storm and check storms: each storm's records come back as the command writes them.

The command's --json holds the design storm's records and, under "checkStorms", every check
storm's; check_storms() must give the same records, storm by storm, read through the host
library's results of storms 1 to n.
"""

import json

import pytest

import zev
from conftest import STORMS, differences, run_tool


def refused_check_storm(tmp_path):
    """The storms example with a 25-year storm of almost no rain: sizing refuses its design
    flow at element 8, and the 100-year storm runs all the same."""
    project = json.loads(STORMS.read_text())
    project["storms"][1]["idfCoeff1"] = 1e-9
    path = tmp_path / "refused.json"
    path.write_text(json.dumps(project))
    return path


def test_every_check_storm_has_the_commands_records(lib, tool, tmp_path):
    run = run_tool(tool, "design", STORMS, "--quiet", "--json", "tool.json", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    expected = json.loads((tmp_path / "tool.json").read_text())
    with zev.Network.from_project(STORMS, library=lib) as net:
        checks = net.check_storms()
        assert net.storms == (("10-year", 10), ("25-year", 25), ("100-year", 100))
        design = [e.to_dict() for e in net.results()]
    assert list(checks) == ["25-year", "100-year"]
    for ours, theirs in zip(checks.values(), expected["checkStorms"]):
        assert (ours.name, ours.return_period, ours.error) == (
            theirs["name"], theirs["returnPeriod"], None)
        assert differences(theirs["system"], ours.system.to_dict()) == []
        records = [{k: v for k, v in e.items() if k in ours.elements[0]}
                   for e in theirs["elements"]]
        assert differences(records, [e.to_dict() for e in ours.elements]) == []
        assert [e.parent for e in ours.elements] == [e.get("parent") for e in theirs["elements"]]
    fields = design[0].keys()
    assert differences([{k: e[k] for k in fields} for e in expected["elements"]], design) == []


def test_a_refused_check_storm_keeps_the_design(lib, tmp_path):
    with zev.Network.from_project(refused_check_storm(tmp_path), library=lib) as net:
        net.design()  # the design storm ran through
        assert net.outcome(0).code == 0
        checks = net.check_storms()
        assert (net.outcome(1), net.outcome(2)) == ((2255, 8), (0, None))
    assert list(checks) == ["25-year", "100-year"] and checks["100-year"].error is None
    error = checks["25-year"].error
    assert isinstance(error, zev.ZevError)
    assert (error.code, error.function, error.element) == (2255, "zev_sizeSewers", 8)
    assert '"25-year"' in str(error)


def test_set_storms_on_a_scripted_network(lib):
    project = json.loads(STORMS.read_text())
    with zev.Network(system=project["system"], elements=project["elements"], library=lib) as net:
        net.set_storms(project["storms"], project["designStorm"])
        assert [s.name for s in net.storms] == ["10-year", "25-year", "100-year"]
        assert list(net.check_storms()) == ["25-year", "100-year"]


def test_every_refused_check_storm_holds_its_refusal(lib, tmp_path):
    """The message of a design names one refused storm; each refused storm still has its code
    and element."""
    project = json.loads(STORMS.read_text())
    for storm in project["storms"][1:]:
        storm["idfCoeff1"] = 1e-9
    (tmp_path / "both.json").write_text(json.dumps(project))
    with zev.Network.from_project(tmp_path / "both.json", library=lib) as net:
        checks = net.check_storms()
    assert [(name, c.error.code, c.error.element) for name, c in checks.items()] == [
        ("25-year", 2255, 8), ("100-year", 2255, 8)]
    assert sum('check storm "' in str(c.error) for c in checks.values()) >= 1


RAINFALL = STORMS.parent / "irving-tx-depth-pds.csv"


def test_storms_from_atlas14_are_those_zev_storms_writes(lib, tool, tmp_path):
    for relation, periods in (("table", [2, 10, 25, 100]), ("formula", [10, 100])):
        run = run_tool(tool, "storms", RAINFALL, "--relation", relation, "--return-periods",
                       ",".join(map(str, periods)), "-o", "s.json", cwd=tmp_path)
        assert run.returncode == 0, run.stderr
        expected = json.loads((tmp_path / "s.json").read_text())["storms"]
        storms = zev.storms_from_atlas14(RAINFALL, return_periods=periods, relation=relation,
                                         library=lib)
        assert storms == expected
        assert [s["name"] for s in storms] == [f"{n}-year" for n in periods]
    # Taken as they are by a project built by script.
    project = json.loads(STORMS.read_text())
    with zev.Network.from_project(project, library=lib) as net:
        net.set_storms(zev.storms_from_atlas14(RAINFALL, library=lib), design_storm="10-year")
        assert [s.name for s in net.storms] == ["10-year", "2-year", "25-year", "100-year"]
        net.design()


def test_storms_from_atlas14_refusals_name_the_file_and_the_argument(lib):
    with pytest.raises(zev.InputError) as refused:
        zev.storms_from_atlas14(RAINFALL, return_periods=[3], library=lib)
    assert refused.value.line == 14 and "no 3-year return period" in str(refused.value)
    for kwargs, message in (({"relation": "curve"}, 'relation: must be "table" or "formula"'),
                            ({"fit_range": (5,)}, "is not two durations in min")):
        with pytest.raises(zev.UsageError, match=message):
            zev.storms_from_atlas14(RAINFALL, library=lib, **kwargs)
