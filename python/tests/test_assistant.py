"""The design assistant through the binding proposes what `zev design --suggest` proposes.

Each refused network is run through both: the sessions must read the same (every refusal, its
reason with the figures, the change and its effect; the run time aside) and the revised projects
(--apply and write_project) must be equal field by field. Both drive the same library with the
same trial records, so any difference is a fault in a candidate, its order, a probe network or
the acceptance on the whole network.
"""

import json
import os
import re
import subprocess

import pytest

import zev
from zev import assistant
from conftest import SOURCE_ROOT
from test_project import TOOL, needs_tool

FIXTURES = SOURCE_ROOT / "tools/zev/tests/assistant"
REFUSED = [FIXTURES / "slow-branch.json", FIXTURES / "near-critical.json",
           SOURCE_ROOT / "examples/refused/subdivision-first-layout.json"]
GENERATOR = os.environ.get("ZEV_GENERATOR")
GENERATED_ELEMENTS = 2000  # a first layout the library refuses at about 17 sewers


def without_time(session):
    """The session's words with the run time taken out of the closing sentence (which may also
    move a word to another line)."""
    return re.sub(r", [0-9.]+ s\)\.$", ").", " ".join(session.split()))


def tool_session(project, tmp_path):
    """The command's session up to its closing sentence, the revised project it wrote or None."""
    revised = tmp_path / "tool-revised.json"
    run = subprocess.run([TOOL, "design", str(project), "--suggest", "--apply", str(revised)],
                         capture_output=True, text=True, check=False)
    assert run.returncode in (0, 2), run.stderr
    closing = re.search(r"(With these changes|The design still stops).*?s\)\.\n", run.stdout,
                        re.S)
    session = run.stdout[:closing.end()]
    return session, json.loads(revised.read_text()) if revised.exists() else None


def generated(tmp_path):
    if not GENERATOR or not os.path.exists(GENERATOR):
        pytest.skip("ZEV_GENERATOR names no network generator")
    path = tmp_path / "generated.json"
    with open(path, "w") as stream:
        subprocess.run([GENERATOR, str(GENERATED_ELEMENTS), "1"], stdout=stream, check=True)
    return path


def dry_branch(tmp_path):
    """The slow branch with no flow into its last sewer: sizing refuses it, nothing helps."""
    project = json.loads(REFUSED[0].read_text())
    del project["elements"][-1]["givenDesignFlow"]
    path = tmp_path / "dry.json"
    path.write_text(json.dumps(project))
    return path


CASES = [(p.name, lambda tmp_path, p=p: p) for p in REFUSED] + [
    ("generated", generated), ("no change helps", dry_branch)]


@needs_tool
@pytest.mark.parametrize("make", [c[1] for c in CASES], ids=[c[0] for c in CASES])
def test_proposes_what_the_tool_proposes(lib, make, tmp_path):
    project = make(tmp_path)
    session, tool_revised = tool_session(project, tmp_path)
    with zev.Network.from_project(project, library=lib) as net:
        inputs = [net.inputs(i) for i in net.ids]
        found = net.suggest()
        assert [net.inputs(i) for i in net.ids] == inputs  # nothing changed silently
    assert without_time(str(found)) == without_time(session)
    assert found.completes == (tool_revised is not None)
    if not found.completes:
        assert found.suggestions[-1].change is None and found.suggestions[-1].no_change
        return
    found.write_project(tmp_path / "revised.json")
    ours = json.loads((tmp_path / "revised.json").read_text())
    assert ours == tool_revised
    original = json.loads(project.read_text())
    changed = {e["id"] for e, r in zip(original["elements"], ours["elements"]) if e != r}
    assert changed == set(found.changes)
    with zev.Network.from_project(tmp_path / "revised.json", library=lib) as net:
        net.design()


def test_a_design_that_completes_gets_no_suggestion(lib):
    with zev.Network.from_project(SOURCE_ROOT / "examples/subdivision.json", library=lib) as net:
        found = net.suggest()
        net.design()  # the library holds the inputs again
    assert found.completes and not found.suggestions and not found.changes
    assert str(found).startswith("The design completes as it is")


def test_suggestion_records_the_drop_and_its_effect(lib):
    with zev.Network.from_project(REFUSED[0], library=lib) as net:
        (s,) = net.suggest().suggestions
    assert (s.element, s.name, s.analysis, s.code) == (3, "MH 3", "zev_calcBackwater", 3355)
    assert s.change == assistant.DesignChange("drop", 3, drop_ft=pytest.approx(0.15))
    assert s.effect.raised_upstream == 1
    assert s.effect.up_cover_ft[1] == pytest.approx(s.effect.up_cover_ft[0] - 0.15)


# ---- the steps and bounds are the command's ---------------------------------------------------

ASSISTANT_SOURCES = SOURCE_ROOT / "tools/zev/src/assistant"
# Python name -> (file, the command's name of the same constant)
CONSTANTS = {
    "DROP_STEP_FT": ("design_changes.hpp", "dropStepFt"),
    "DROP_TRIALS": ("suggestions.cpp", "dropTrials"),
    "SLOPE_STEP_SHARE": ("suggestions.cpp", "slopeStepShare"),
    "SLOPE_TRIALS": ("suggestions.cpp", "slopeTrials"),
    "SIZE_TRIALS": ("suggestions.cpp", "sizeTrials"),
    "WHOLE_NETWORK_TRIALS_PER_SEWER": ("suggestions.cpp", "wholeNetworkTrialsPerSewer"),
    "ELEVATION_DECIMALS": ("design_changes.cpp", "elevationDecimals"),
    "SMALL_SIZE_STEP_IN": ("design_changes.cpp", "smallStepIn"),
    "LARGE_SIZE_STEP_IN": ("design_changes.cpp", "largeStepIn"),
    "LARGE_SIZES_FROM_IN": ("design_changes.cpp", "largeSizesFromIn"),
    "TWICE_GRAVITY": ("hydraulic_terms.hpp", "twiceGravity"),
    "DEFAULT_MIN_COVER_FT": ("../project/project.hpp", "minCover"),
}


def source(name):
    return (ASSISTANT_SOURCES / name).read_text()


def function_body(text, signature):
    start = text.index(signature)
    return text[start:text.index("\n}\n", start)]


@pytest.mark.parametrize("name", CONSTANTS)
def test_constant_is_the_commands(name):
    file, theirs = CONSTANTS[name]
    value = re.search(rf"\b{theirs} = ([0-9.]+);", source(file)).group(1)
    assert getattr(assistant, name) == float(value)


def test_kinds_and_their_order_are_the_commands():
    text = source("suggestions.cpp")
    kinds = {}
    for cases, listed in re.findall(r"((?:case ZEV_\w+:\s*)+)return \{([^}]*)\}",
                                    function_body(text, "kindsFor(")):
        for code in re.findall(r"ZEV_\w+", cases):
            kinds[getattr(zev.errors, code)] = tuple(re.findall(r"ChangeKind::(\w+)", listed))
    assert kinds == assistant.KINDS_FOR_CODE
    steeper = {getattr(zev.errors, c)
               for c in re.findall(r"ZEV_\w+", function_body(text, "bool steeperFirst("))}
    assert steeper == assistant.STEEPER_FIRST
    decimals = re.search(r"roundToDecimals\(s \*.*, (\d+)\);", text).group(1)
    assert int(decimals) == assistant.SLOPE_DECIMALS


@needs_tool
def test_a_project_with_storms_is_revised_for_its_design_storm(lib, tmp_path):
    """The first layout with its intensity relation given as its one storm: the same session and
    the same revised elements as the layout as shipped."""
    plain = REFUSED[2]
    project = json.loads(plain.read_text())
    formula = {key: project["system"].pop(key) for key in zev.storms.INTENSITY_FIELDS
               if key in project["system"]}
    project["storms"] = [dict(formula, name="10-year", returnPeriod=10)]
    path = tmp_path / "storms.json"
    path.write_text(json.dumps(project))
    session, tool_revised = tool_session(plain, tmp_path)
    with zev.Network.from_project(path, library=lib) as net:
        found = net.suggest()
    assert without_time(str(found)) == without_time(session)
    revised = found.revised_project()
    assert revised["elements"] == tool_revised["elements"]
    assert revised["storms"] == project["storms"] and revised["system"] == project["system"]
