"""The design assistant through the package: the host library's session, proposals and revised
project, reached by suggest() and turned into Python.

The session is compared with `zev design --suggest` (the run time aside) and the revised
project with --apply's file, byte for byte: the same library finds both, so a difference is a
fault in the way the package asks for them.
"""

import json
import re

import pytest

import zev
from conftest import SOURCE_ROOT, SUBDIVISION, run_tool

FIXTURES = SOURCE_ROOT / "tools/zev/tests/assistant"
REFUSED = [FIXTURES / "slow-branch.json", FIXTURES / "near-critical.json",
           SOURCE_ROOT / "examples/refused/subdivision-first-layout.json"]


def without_time(session):
    """The session's words with the run time taken out of its closing sentence."""
    return re.sub(r", [0-9.]+ s\)\.", ").", " ".join(session.split()))


@pytest.mark.parametrize("project", REFUSED, ids=[p.name for p in REFUSED])
def test_proposes_what_the_command_proposes(lib, tool, project, tmp_path):
    run = run_tool(tool, "design", project, "--suggest", "--apply", "tool.json", cwd=tmp_path)
    assert run.returncode in (0, 2), run.stderr
    with zev.Network.from_project(project, library=lib) as net:
        inputs = net.to_project()
        found = net.suggest()
        assert net.to_project() == inputs  # the Network's own inputs are not changed
        if found.completes:
            found.write_project(tmp_path / "ours.json")
    assert without_time(str(found)) == without_time(run.stdout)
    met = int(re.match(r"Design assistant: (\d+) refusals? met", str(found)).group(1))
    assert len(found.suggestions) == met
    assert found.completes == (run.returncode == 0)
    if found.completes:
        assert (tmp_path / "ours.json").read_bytes() == (tmp_path / "tool.json").read_bytes()
        assert found.revised_project() == json.loads((tmp_path / "ours.json").read_text())
        revised = {e["id"] for e in found.revised_project()["elements"]} & set(found.changes)
        assert revised == set(found.changes) != set()


def test_suggestion_fields_by_attribute(lib):
    with zev.Network.from_project(REFUSED[0], library=lib) as net:
        (s,) = net.suggest().suggestions
    assert (s.element, s.name, s.code) == (3, "MH 3", 3355) and s.call
    assert s.meaning == zev.meaning(3355, "zev_calcBackwater")
    assert s.change.startswith("a drop of 0.15 ft") and s.reason and s.no_change == ""
    assert s.effect.raised_upstream == 1
    assert s.effect.up_cover_ft[1] == pytest.approx(s.effect.up_cover_ft[0] - 0.15)


def test_a_design_that_completes_gets_no_suggestion(lib, tmp_path):
    with zev.Network.from_project(SUBDIVISION, library=lib) as net:
        found = net.suggest()
        with pytest.raises(zev.UsageError):  # never over the project itself
            found.write_project(SUBDIVISION)
    assert found.completes and not found.suggestions and not found.changes
    assert str(found).startswith("The design completes as it is")
