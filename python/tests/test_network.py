"""A Network built by script: each call reaches the host library as a project file's entry, and
the records come back into Python field for field.

The reference is the same project given whole: a network built by add() must design exactly as
the project dict holding the same entries, so any difference is a fault in the way an element
or a parameter is handed over.
"""

import ctypes
import dataclasses
import threading

import pytest

import zev
from conftest import differences
from zev import records

# A small network (ft, in, cfs): outfall 1; sewers 2 and 3 drain into it, 4 into 2.
SYSTEM = {"useIdfTable": 1, "idfTable": [6.0, 5.0, 4.0, 3.4, 3.0, 2.4, 1.6],
          "urbanCoeffLimit": 0.5, "maxOverlandRural": 300.0, "maxOverlandUrban": 100.0,
          "useRegionalTc": 1, "minPipeSize": 12.0, "pressureVelocity": 3.0,
          "tailwaterElev": 91.0, "minTrenchWidth": 3.0, "trenchSideSlope": 0.5}


def sewer(element_id, parent, ground, invert, **extra):
    values = {"id": element_id, "parent": parent, "overlandCoeff": 0.6, "overlandLength": 80.0,
              "overlandSlope": 0.02, "channelLength": 200.0, "channelVelocity": 2.0,
              "caFactor1": 0.6, "caFactor2": 1.5, "groundElev": ground, "shape": 0,
              "length": 250.0, "slope": 0.01, "invertGiven": 1, "upInvert": invert,
              "lossCoeff": 0.5, "junctionCoeff": 0.3, "manningN": 0.013}
    values.update(extra)
    return values


OUTFALL = {"id": 1, "groundElev": 96.0, "upInvert": 90.0, "invertGiven": 1}
SEWERS = [sewer(2, 1, 100.0, 93.0, name="MH 2"), sewer(3, 1, 99.0, 92.5),
          sewer(4, 2, 104.0, 95.5)]
PROJECT = {"system": SYSTEM, "elements": [OUTFALL, *SEWERS]}


def designed(project):
    with zev.Network.from_project(project) as net:
        net.design()
        return net.results_document()


@pytest.fixture(scope="module")
def reference():
    return designed(PROJECT)


@dataclasses.dataclass
class Manhole:
    id: int
    groundElev: float
    upInvert: float
    invertGiven: int
    parent: int | None = None  # None: the outfall
    length: float | None = None


def as_record(element):
    """The element's input fields as a whole ManholeSewer record, as a C host hands it over."""
    record = records.ManholeSewer()
    for key, value in element.items():
        if key not in ("parent", "name"):
            setattr(record, key, value)
    return record


# Each way of building PROJECT's network by script.
def in_the_constructor(lib):
    return zev.Network(system=SYSTEM, elements=[OUTFALL, *SEWERS], library=lib)


def upstream_first_with_parent_arguments(lib):
    net = zev.Network(library=lib)
    net.set_system(SYSTEM)
    for element in reversed([OUTFALL, *SEWERS]):
        fields = dict(element)
        net.add(fields, parent=fields.pop("parent", None))
    return net


def parameters_changed_by_key(lib):
    """A key of "system" replaces that field alone; the block is checked whole at each change."""
    net = zev.Network(elements=[OUTFALL, *SEWERS], library=lib)
    net.set_system(dict(SYSTEM, tailwaterElev=80.0, minPipeSize=8.0))
    net.set_system(tailwaterElev=SYSTEM["tailwaterElev"])
    net.set_system(records.SystemParam(**{k: v for k, v in SYSTEM.items() if k != "idfTable"},
                                       idfTable=(ctypes.c_double * 7)(*SYSTEM["idfTable"])))
    return net


def with_records_and_dataclasses(lib):
    net = zev.Network(system=SYSTEM, library=lib)
    net.add(Manhole(**OUTFALL))
    for element in SEWERS:
        net.add(as_record(element), parent=element["parent"])
        if "name" in element:
            net.update(element["id"], name=element["name"])
    return net


BUILDS = [in_the_constructor, upstream_first_with_parent_arguments, parameters_changed_by_key,
          with_records_and_dataclasses]


@pytest.mark.parametrize("build", BUILDS, ids=[b.__name__ for b in BUILDS])
def test_a_network_built_by_script_designs_as_the_project(lib, reference, build):
    with build(lib) as net:
        net.design()
        ours = net.results_document()
        by_id = {e.id: e for e in net.results()}
    assert differences(sorted(reference["elements"], key=lambda e: e["id"]),
                                sorted(ours["elements"], key=lambda e: e["id"])) == []
    assert differences(reference["system"], ours["system"]) == []
    # The records read back through zev_project_result are the records the JSON holds.
    for element in ours["elements"]:
        record = by_id[element["id"]]
        assert {k: v for k, v in element.items() if k in record} == record.to_dict()
        assert record.parent == element.get("parent")


def test_inputs_before_a_design_and_results_after(lib):
    with zev.Network.from_project(PROJECT, library=lib) as net:
        assert net.ids == [1, 2, 3, 4] and len(net) == 4
        assert [net.parent(i) for i in net.ids] == [None, 1, 1, 2]
        # The entry as the library keeps it: "shape": 0, the circle, is the field left out.
        assert net.inputs(2) == {k: v for k, v in SEWERS[0].items() if k != "shape"}
        assert net.name(2) == "MH 2" and net.name(3) is None
        before = net.element(2)
        assert before.rise == 0.0 and before.up_invert == 93.0
        with pytest.raises(zev.UsageError):
            net.outcome()
        net.design()
        after = net.element(2)
        assert after.rise >= SYSTEM["minPipeSize"] and after.up_hgl > after.up_invert
        assert net.outcome() == (0, None)
        assert net.system().total_excavation == pytest.approx(
            sum(e.excavation_volume for e in net.results()))


def test_an_update_takes_effect_at_the_next_design(lib):
    """Sizing and backwater change records in place; designing after an update must equal a
    fresh design of the changed project."""
    with zev.Network.from_project(PROJECT, library=lib) as net:
        net.design()
        first = net.results()
        net.update(2, givenRise=30.0, givenSpan=30.0)
        net.design()
        assert net.element(2).rise == 30.0 and net.results() != first
        changed = net.results_document()
        net.update(2, givenRise=None, givenSpan=None)  # removed: sizing chooses again
        net.design()
        assert net.results() == first
        net.remove(4)
        assert net.ids == [1, 2, 3]
    larger = dict(PROJECT, elements=[OUTFALL, dict(SEWERS[0], givenRise=30.0, givenSpan=30.0),
                                     *SEWERS[1:]])
    assert differences(designed(larger), changed) == []


# How a script gets an element wrong, and the parts the InputError must carry.
REFUSALS = {
    "misspelt field": (lambda net: net.add(sewer(5, 1, 99.0, 92.0, givenRsie=24.0)),
                       dict(element=5, field="givenRsie")),
    "text for a number": (lambda net: net.add(sewer(5, 1, 99.0, 92.0, length="250")),
                          dict(element=5, field="length")),
    "a result field": (lambda net: net.add(sewer(5, 1, 99.0, 92.0, upHgl=97.0)),
                       dict(element=5, field="upHgl")),
    "change of a field": (lambda net: net.update(3, slope="steep"), dict(element=3, field="slope")),
}


@pytest.mark.parametrize("call, parts", REFUSALS.values(), ids=REFUSALS)
def test_a_refused_element_raises_input_error_with_its_parts(lib, call, parts):
    with zev.Network.from_project(PROJECT, library=lib) as net:
        with pytest.raises(zev.InputError) as raised:
            call(net)
        assert net.ids == [1, 2, 3, 4]  # nothing was added or changed
    error = raised.value
    assert str(error) and str(error).isprintable()
    assert {key: getattr(error, key) for key in parts} == parts


def test_an_unknown_id_is_refused(lib):
    with zev.Network.from_project(PROJECT, library=lib) as net:
        for call in (lambda: net.update(9, slope=0.01), lambda: net.element(9),
                     lambda: net.remove(9)):
            with pytest.raises(zev.InputError, match="9"):
                call()


@pytest.mark.parametrize("element, error", [
    ({"id": 5, "parent": 1, "slope": object()}, zev.InputTypeError),
    ({"id": 5, "parent": 2, "groundElev": 99.0}, zev.InputError),  # parent given twice
], ids=["no JSON form", "two parents"])
def test_python_values_refused_before_the_library_sees_them(lib, element, error):
    with zev.Network.from_project(PROJECT, library=lib) as net:
        with pytest.raises(error):
            net.add(element, parent=1)


def test_the_network_rules_apply_at_design(lib):
    """An empty project takes elements one by one; the rules of the whole network (one outfall,
    parents that exist) wait for the design, and are the library's."""
    with zev.Network(system=SYSTEM, library=lib) as net:
        net.add(sewer(2, 9, 100.0, 93.0))
        with pytest.raises(zev.InputError, match="no outfall"):
            net.design()
        with pytest.raises(zev.InputError, match="no outfall"):
            net.check()
        net.add(OUTFALL)
        net.update(2, parent=1)
        assert net.check()


def test_a_refused_design_names_the_analysis_the_code_and_the_element(lib):
    elements = [OUTFALL, SEWERS[0], dict(SEWERS[1], caFactor1=0.0), SEWERS[2]]
    with zev.Network(system=SYSTEM, elements=elements, library=lib) as net:
        with pytest.raises(zev.ZevError) as raised:
            net.design()
        error = raised.value
        assert (error.code, error.function, error.element) == (2255, "zev_sizeSewers", 3)
        assert error.meaning == zev.meaning(2255, "zev_sizeSewers") and "2255" in str(error)
        assert net.outcome() == (2255, 3)
        net.results()  # what the analyses reached can still be read
        with pytest.raises(zev.ZevError):
            net.write_results("results.json")  # nothing is written of a refused design


def test_the_context_manager_closes_the_project(lib):
    with pytest.raises(KeyError):
        with zev.Network.from_project(PROJECT, library=lib) as net:
            raise KeyError("host failure")
    with pytest.raises(RuntimeError, match="closed"):
        net.element(1)
    net.close()  # closing twice is allowed
    # Several projects may be open at once: the library holds each on its own handle.
    with zev.Network.from_project(PROJECT, library=lib) as a, \
            zev.Network.from_project(PROJECT, library=lib) as b:
        a.update(2, givenRise=30.0, givenSpan=30.0)
        a.design()
        b.design()
        assert a.element(2).rise == 30.0 != b.element(2).rise


def test_threads_see_only_whole_designs(lib):
    """One Network shared by threads, and one Network per thread: the handle's lock and the
    library's lock around libzev's one network keep every design whole."""
    expected = designed(PROJECT)["elements"]
    shared = zev.Network.from_project(PROJECT, library=lib)
    failures, seen = [], []

    def designer(own):
        try:
            for _ in range(50):
                net = zev.Network.from_project(PROJECT, library=lib) if own else shared
                net.design()
                seen.append(net.results_document()["elements"] == expected)
                if own:
                    net.close()
        except Exception as error:  # noqa: BLE001  (the test reports what any thread met)
            failures.append(error)

    threads = [threading.Thread(target=designer, args=(own,)) for own in (True, False) * 3]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    shared.close()
    assert failures == [] and len(seen) == 300 and all(seen)


def test_elements_from_a_csv_file_beside_a_project_dict(lib, tmp_path):
    (tmp_path / "elements.csv").write_text(
        "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN,givenDesignFlow\n"
        "1,,96.0,,,90.0,1,,\n"
        "2,1,100.0,250,0.01,93.0,1,0.013,5.0\n")
    project = {"system": SYSTEM}
    with zev.Network.from_project(project, library=lib,
                                  elements_csv=tmp_path / "elements.csv") as net:
        assert net.ids == [1, 2] and net.inputs(2)["slope"] == 0.01
        net.design()
        assert net.element(2).rise > 0


@pytest.mark.xfail(strict=True, reason="the host library's project output leaves out the"
                   " elements that came from a CSV file")
def test_the_project_of_elements_from_a_csv_file_holds_them(lib, tmp_path):
    (tmp_path / "elements.csv").write_text(
        "id,parent,groundElev,length,slope,upInvert,invertGiven,manningN\n"
        "1,,96.0,,,90.0,1,\n"
        "2,1,100.0,250,0.01,93.0,1,0.013\n")
    with zev.Network.from_project({"system": SYSTEM}, library=lib,
                                  elements_csv=tmp_path / "elements.csv") as net:
        assert [e["id"] for e in net.to_project()["elements"]] == [1, 2]


def test_checks_are_the_findings_the_library_writes(lib):
    """Network.checks() gives the library's findings, the same as the "checks" of the results
    document: the two-pipe network whose lower 24 in sewer carries 22.5 cfs, 1.8 times its
    capacity, surcharged 1.37 ft above its upper crown."""
    flat = {**SYSTEM, "idfTable": [5.0] * 7, "tailwaterElev": 97.4, "useRegionalTc": 0}

    def pipe(element_id, parent, up, down, c, acres):
        return sewer(element_id, parent, up + 8.0, up, overlandCoeff=c, caFactor1=c,
                     caFactor2=acres, overlandLength=0.0, channelLength=0.0, length=200.0,
                     slope=(up - down) / 200.0, givenRise=24.0, givenSpan=24.0,
                     lossCoeff=0.15, junctionCoeff=1.0)

    project = {"system": flat,
               "elements": [{"id": 1, "groundElev": 103.0},
                            pipe(2, 1, 98.0, 97.4, 0.70, 3.0), pipe(3, 2, 100.0, 98.0, 0.60, 4.0)]}
    with zev.Network.from_project(project, library=lib) as net:
        found = net.checks()
        document = net.results_document()
    assert [zev.Finding.from_json(entry) for entry in document["checks"]] == found
    surcharge = [f for f in found if f.check == "surcharge" and f.id == 2]
    assert [(f.where, f.unit, f.limit) for f in surcharge] == [("upper end", "ft", 0.0)]
    assert surcharge[0].value == pytest.approx(1.37, abs=0.01)
    assert "Q/capacity 1.81" in surcharge[0].note
    assert surcharge[0].storm is None and surcharge[0].governs is None
