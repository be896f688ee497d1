"""Inputs the binding refuses: every one with an InputError (a ValueError) that says where.

One table of the classes of bad input, through the three doors a script opens: a project file
(Network.from_project), an element or parameter given in Python (Network.add), and the formulas.
A refusal must be an InputError whatever the input, name the file or the element and field, and
be short and printable: it quotes at most an excerpt of a value, with control characters
escaped, so no file, environment or terminal control sequence reaches the message.
"""

import json
import os
import threading

import pytest

import zev
from test_network import OUTFALL, SEWERS, SYSTEM, sewer

SHORT_MESSAGE = 300  # characters: a refusal names where and quotes an excerpt, nothing more

DROP = object()  # as a value in project_text(): leave the entry out

PROJECT = {"title": "Refusals", "system": dict(SYSTEM, useRegionalTc=1),
           "elements": [OUTFALL, *SEWERS]}


def project_text(**changes):
    """The project's JSON with the entries of `changes` ("path.to.key": value) replaced."""
    project = json.loads(json.dumps(PROJECT))
    for path, value in changes.items():
        *parents, key = path.split(".")
        target = project
        for step in parents:
            target = target[int(step) if step.isdigit() else step]
        if value is DROP:
            del target[key]
        else:
            target[key] = value
    return json.dumps(project)


def write(folder, name, content):
    path = folder / name
    path.write_bytes(content.encode() if isinstance(content, str) else content)
    return path


def project_with_csv(folder, csv_name):
    project = json.loads(project_text())
    del project["elements"]
    project["elementsCsv"] = csv_name
    return write(folder, "project.json", json.dumps(project))


CSV_HEADER = "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN\n"


# ---- project files: each case makes the file (and whatever it names) in a fresh folder ----

def deep_nesting(folder):
    return write(folder, "p.json", '{"system": ' + "[" * 100_000 + "]" * 100_000 + "}")


def fifo(folder):
    os.mkfifo(folder / "p.json")
    return folder / "p.json"


def csv_link_to(target):
    def make(folder):
        os.symlink(target, folder / "elements.csv")
        return project_with_csv(folder, "elements.csv")
    return make


def linked_folder(folder):
    os.symlink("/etc", folder / "data")
    return project_with_csv(folder, "data/passwd")


def csv_rows(text):
    def make(folder):
        write(folder, "elements.csv", text)
        return project_with_csv(folder, "elements.csv")
    return make


def file_of(content):
    return lambda folder: write(folder, "p.json", content)


PROJECT_FILES = {
    # case: (makes the project in a folder, words the message holds)
    "nested 100,000 deep": (deep_nesting, "nested more than 64 levels"),
    "empty file": (file_of(""), "p.json:1:1"),
    "NUL bytes": (file_of(b'{"title": "a\x00b"}'), "p.json:1:"),
    "binary data": (file_of(bytes(range(256)) * 4), "not UTF-8"),
    "Latin-1 text": (file_of('{"title": "Stra\u00dfe"}'.encode("latin-1")), "p.json:1:16"),
    "key repeated deep down": (file_of(project_text()[:-1] + ', "title": "again"}'), "twice"),
    "key repeated in an element": (
        file_of(project_text().replace('"groundElev": 96.0', '"groundElev": 96.0, "id": 7')),
        "twice"),
    "very long key": (file_of(project_text(**{"system." + "k" * 10**6: 1})), "unknown"),
    "terminal control sequence in a key": (
        file_of(project_text(**{"system.\x1b[2J\x1b]52;c;aGk=\x07": 1})), "unknown"),
    "id out of 32 bits": (file_of(project_text(**{"elements.1.id": 2**32 + 2})), "32-bit"),
    "null for a number": (file_of(project_text(**{"elements.1.slope": None})), "slope is null"),
    "true for the parent": (file_of(project_text(**{"elements.1.parent": True})), "parent is true"),
    "true for the id": (file_of(project_text(**{"elements.1.id": True})), "id is true"),
    "true for invertGiven": (file_of(project_text(**{"elements.1.invertGiven": True})),
                             "invertGiven is true"),
    "text for a number": (file_of(project_text(**{"elements.1.slope": "0.01"})),
                          "element 2.slope must be a number"),
    "a result field": (file_of(project_text(**{"elements.1.rise": 24.0})), "rise"),
    "a missing field": (file_of(project_text(**{"elements.1.manningN": DROP})), "lacks manningN"),
    "a FIFO": (fifo, "a FIFO, not a regular file"),
    "a folder": (lambda folder: folder, "a folder, not a regular file"),
    "/dev/zero": (lambda folder: "/dev/zero", "a device, not a regular file"),
    "CSV linked to /etc/passwd": (csv_link_to("/etc/passwd"), "leads out of the project"),
    "CSV linked to /proc/self/environ": (csv_link_to("/proc/self/environ"), "leads out"),
    "CSV in a linked folder": (linked_folder, "leads out of the project"),
    "CSV row of a million commas": (csv_rows(CSV_HEADER + "," * 10**6 + "\n"), "a line of"),
    "CSV cell with a control sequence": (
        csv_rows(CSV_HEADER + "1,,\x1b[2J96,,,,,\n"), "groundElev\" must be a number"),
    "CSV NUL byte": (csv_rows(CSV_HEADER + "1,,9\x006,,,,,\n"), "elements.csv"),
}


def assert_clear_refusal(error, words):
    message = str(error)
    assert isinstance(error, zev.InputError) and isinstance(error, ValueError)
    assert words in message
    assert len(message) <= SHORT_MESSAGE, message[:SHORT_MESSAGE] + "..."
    assert message.isprintable(), repr(message)


@pytest.mark.parametrize("make, words", PROJECT_FILES.values(), ids=PROJECT_FILES.keys())
def test_bad_project_files_are_refused_clearly(lib, tmp_path, make, words):
    path = make(tmp_path)
    with pytest.raises(Exception) as raised:
        zev.Network.from_project(path, library=lib)
    assert_clear_refusal(raised.value, words)
    assert os.path.basename(str(path)) in str(raised.value) or "elements.csv" in str(raised.value)


def test_a_project_with_a_bom_and_crlf_line_ends_designs_as_without(lib, tmp_path):
    plain = write(tmp_path, "plain.json", project_text())
    dressed = write(tmp_path, "dressed.json", b"\xef\xbb\xbf" + project_text().replace(
        ", ", ",\r\n").encode())
    designed = []
    for path in (plain, dressed):
        with zev.Network.from_project(path, library=lib) as net:
            net.design()
            designed.append(net.results_document()["elements"])
    assert designed[0] == designed[1]


# ---- Python inputs: elements and parameters given to a Network, and formula arguments ----

PYTHON_INPUTS = {
    "true for the id": (lambda net: net.add(sewer(True, 1, 100.0, 93.0)), "must be an integer"),
    "true for the parent": (lambda net: net.add(sewer(2, True, 100.0, 93.0)), "parent"),
    "true for invertGiven": (lambda net: net.add(sewer(2, 1, 100.0, 93.0, invertGiven=True)),
                             "invertGiven"),
    "a result field": (lambda net: net.add(sewer(2, 1, 100.0, 93.0, upHgl=97.0)), "upHgl"),
    "a sewer without its slope": (
        lambda net: net.add({k: v for k, v in sewer(2, 1, 100.0, 93.0).items() if k != "slope"}),
        "element 2 lacks slope"),
    "a result parameter": (lambda net: net.set_system(totalExcavation=1.0), "totalExcavation"),
    "a reserved parameter": (lambda net: net.set_system(reserved0=1), "reserved0"),
    "shape out of 32 bits": (lambda net: zev.flow_area(shape=2**32 + 1, rise=24, span=24,
                                                        depth=12), "shape"),
    "return period out of 32 bits": (
        lambda net: zev.runoff_coeff(soil_group="B", return_period=-2**31 - 1,
                                     impervious_percent=50), "return_period"),
    "empty soil group": (
        lambda net: zev.runoff_coeff(soil_group="", return_period=10, impervious_percent=50),
        "soil_group"),
}


@pytest.mark.parametrize("call, words", PYTHON_INPUTS.values(), ids=PYTHON_INPUTS.keys())
def test_bad_python_inputs_are_refused_clearly(lib, call, words):
    with zev.Network(system=SYSTEM, library=lib) as net:
        net.add(OUTFALL)
        with pytest.raises(Exception) as raised:
            call(net)
        assert net.ids == [1]
    assert_clear_refusal(raised.value, words)


def test_a_soil_group_given_as_bytes_is_the_same_group(lib):
    for group in "ABCD":
        as_text, as_bytes = (zev.runoff_coeff(soil_group=g, return_period=10,
                                              impervious_percent=50, library=lib)
                             for g in (group, group.encode()))
        assert as_text == as_bytes > 0


# ---- results written beside their target, never through it ----

def test_results_never_follow_a_planted_link_nor_overwrite_the_project(lib, tmp_path):
    project = write(tmp_path, "p.json", project_text())
    victim = write(tmp_path, "victim.txt", "keep me")
    target = tmp_path / "results.json"
    # Every name a temporary file beside the target might take, planted as a link to the victim.
    for pid_name in (f"results.json.{os.getpid()}.tmp", "results.json.tmp"):
        os.symlink(victim, tmp_path / pid_name)
    with zev.Network.from_project(project, library=lib) as net:
        net.design()
        net.write_results(target)
        with pytest.raises(zev.InputError, match="the project file itself"):
            net.write_results(project)
    assert victim.read_text() == "keep me"
    assert json.loads(target.read_text())["title"] == "Refusals"
    assert json.loads(project.read_text()) == json.loads(project_text())
    assert sorted(p.name for p in tmp_path.iterdir() if not p.is_symlink()) == [
        "p.json", "results.json", "victim.txt"]


# ---- one Network shared by threads ----

def test_threads_sharing_a_network_see_only_whole_designs(lib):
    """ctypes lets go of the interpreter lock in every call: without the binding's lock, one
    thread's rebuild of the tree lands in the middle of the other's design."""
    with zev.Network(system=SYSTEM, elements=[OUTFALL, *SEWERS], library=lib) as net:
        net.design()
        expected = net.results()
        failures, seen = [], []

        def designer():
            try:
                for _ in range(200):
                    net.design()
                    seen.append(net.results() == expected)
            except Exception as error:  # noqa: BLE001  (the test reports what any thread met)
                failures.append(error)

        threads = [threading.Thread(target=designer) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert failures == []
    assert len(seen) == 800 and all(seen)


@pytest.mark.parametrize("where", ["title", "system.idfTable", "elements.1.slope"])
def test_nesting_within_the_parsers_reach_is_refused_by_type(lib, tmp_path, where):
    nested = "[" * 500 + "]" * 500
    text = project_text(**{where: "NESTED"}).replace('"NESTED"', nested)
    with pytest.raises(Exception) as raised:
        zev.Network.from_project(write(tmp_path, "p.json", text), library=lib)
    assert_clear_refusal(raised.value, "p.json")
