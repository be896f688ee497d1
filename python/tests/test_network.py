"""Network: building the library's tree from Python, its refusals, and reading records back."""

import ctypes
import dataclasses
import functools
import math

import pytest

import zev
from zev import records

# A small network (ft, in, cfs): outfall 1; sewers 2 and 3 drain into it, 4 into 2.
SYSTEM = {"useIdfTable": 1, "idfTable": [6.0, 5.0, 4.0, 3.4, 3.0, 2.4, 1.6],
          "urbanCoeffLimit": 0.5, "maxOverlandRural": 300.0, "maxOverlandUrban": 100.0,
          "minPipeSize": 12.0, "pressureVelocity": 3.0, "tailwaterElev": 91.0,
          "minTrenchWidth": 3.0, "trenchSideSlope": 0.5}


def sewer(element_id, parent, ground, invert, **extra):
    values = {"id": element_id, "parent": parent, "overlandCoeff": 0.6, "overlandLength": 80.0,
              "overlandSlope": 0.02, "channelLength": 200.0, "channelVelocity": 2.0,
              "caFactor1": 0.6, "caFactor2": 1.5, "groundElev": ground, "shape": 0,
              "length": 250.0, "slope": 0.01, "invertGiven": 1, "upInvert": invert,
              "lossCoeff": 0.5, "junctionCoeff": 0.3, "manningN": 0.013}
    values.update(extra)
    return values


OUTFALL = {"id": 1, "groundElev": 96.0, "upInvert": 90.0, "invertGiven": 1}
SEWERS = [sewer(2, 1, 100.0, 93.0), sewer(3, 1, 99.0, 92.5), sewer(4, 2, 104.0, 95.5)]


def patterned(record_type, seed):
    """A field mapping in which every value is distinct, so a field read at the wrong bytes
    or dropped on the way shows."""
    values = {}
    for index, (name, ctype) in enumerate(record_type._fields_):
        value = seed + index  # an integer
        if isinstance(ctype, type) and issubclass(ctype, ctypes.Structure):
            values[name] = patterned(ctype, seed + 100 * (index + 1))
        elif isinstance(ctype, type) and issubclass(ctype, ctypes.Array):
            values[name] = [value + k / 8 for k in range(ctype._length_)]
        elif ctype is ctypes.c_int32:
            values[name] = 1000 + value
        else:
            values[name] = value + 0.125
    return values


def test_records_read_back_as_added(lib):
    """Every field, results included, comes back as added before any analysis has run."""
    outfall = patterned(records.ManholeSewer, 1)
    child = patterned(records.ManholeSewer, 7)
    system = {k: v for k, v in patterned(records.SystemParam, 3).items()
              if not k.startswith("reserved")}
    # Whole records, results included, as a C host hands them over.
    whole = functools.partial(records.record_from_mapping, records.ManholeSewer)
    with zev.Network(system=records.record_from_mapping(records.SystemParam, system),
                     library=lib) as net:
        net.add(whole(outfall))
        net.add(whole(child), parent=outfall["id"])
        assert net.element(outfall["id"]) == outfall
        assert net.element(child["id"]) == child
        assert net.system() == system


def test_elements_reach_the_library_parents_first_and_siblings_in_order(lib, monkeypatch):
    calls = []
    add = lib.zev_addManholeSewer

    def recording_add(parent_id, record):
        calls.append((parent_id, record._obj.id))
        return add(parent_id, record)

    monkeypatch.setattr(lib, "zev_addManholeSewer", recording_add)
    # Children before their parents, the outfall in the middle; siblings of 1 in order 3, 2, 5.
    order = [sewer(4, 2, 104, 95), sewer(3, 1, 99, 92), sewer(2, 1, 100, 93),
             OUTFALL, sewer(6, 4, 105, 96), sewer(5, 1, 98, 92)]
    with zev.Network(system=SYSTEM, library=lib) as net:
        for element in order:
            net.add(element)
        net.element(6)  # in the tree already: no analysis needed to attach it
    assert calls[0] == (0, 1)
    placed = {1}
    for parent_id, element_id in calls[1:]:
        assert parent_id in placed, f"element {element_id} before its parent {parent_id}"
        placed.add(element_id)
    assert [e for p, e in calls if p == 1] == [3, 2, 5]
    assert len(calls) == 6


def test_elements_from_dataclasses(lib):
    @dataclasses.dataclass
    class Manhole:
        id: int
        groundElev: float
        parent: int | None = None
        givenRise: float | None = None  # None: not given, the library's 0
        length: float | None = None     # the outfall has no sewer
        slope: float | None = None
        upInvert: float | None = None
        invertGiven: int | None = None
        manningN: float | None = None

    with zev.Network(library=lib) as net:
        net.add(Manhole(id=1, groundElev=96.0))
        net.add(Manhole(id=2, groundElev=100.0, parent=1, length=250.0, slope=0.01,
                        upInvert=93.0, invertGiven=1, manningN=0.013))
        assert net.element(2)["groundElev"] == 100.0
        assert net.element(2)["givenRise"] == 0.0


# Each row: how the network is built wrong, the code raised, the element it names, and words
# the message must hold.
def build_duplicate(net):
    net.add(OUTFALL)
    net.add(sewer(2, 1, 100, 93))
    net.add(sewer(2, 1, 100, 93))


def build_duplicate_of_held_back(net):
    net.add(sewer(4, 2, 104, 95))  # held back: its parent is not there yet
    net.add(sewer(4, 3, 104, 95))


def build_unknown_parent(net):
    net.add(OUTFALL)
    net.add(sewer(2, 9, 100, 93))
    net.calc_excavation()


def build_loop(net):
    net.add(OUTFALL)
    net.add(sewer(2, 3, 100, 93))
    net.add(sewer(3, 2, 100, 93))
    net.calc_excavation()


def build_without_outfall(net):
    net.add(sewer(2, 0, 100, 93))  # parent 0 is an ordinary id, not the outfall
    net.calc_excavation()


def run_on_empty(net):
    net.calc_excavation()


def read_unknown(net):
    net.add(OUTFALL)
    net.element(7)


@pytest.mark.parametrize("build, code, element, words", [
    (build_duplicate, 3, 2, "already in the network"),
    (build_duplicate_of_held_back, 3, 4, "already in the network"),
    (build_unknown_parent, 4, 2, "parent 9 was never added"),
    (build_loop, 4, 2, "loop"),
    (build_without_outfall, 2, 2, "no outfall"),
    (run_on_empty, 1, None, "the network is empty"),
    (read_unknown, 3, 7, "no element has this id"),
])
def test_refusals_raise_with_code_and_meaning(lib, build, code, element, words):
    with zev.Network(library=lib) as net:
        with pytest.raises(zev.ZevError) as raised:
            build(net)
    assert (raised.value.code, raised.value.element) == (code, element)
    assert words in str(raised.value)
    assert raised.value.meaning in str(raised.value)


@pytest.mark.parametrize("element, error, words", [
    ({"id": 2, "parent": 1, "givenRsie": 24.0}, ValueError, "givenRsie"),
    ({"id": 2, "parent": 1, "shape": 2**31}, ValueError, "shape"),
    ({"id": 2**32 + 2, "parent": 1}, ValueError, "32-bit"),
    ({"id": 2, "parent": 1, "slope": math.nan}, ValueError, "slope"),
    ({"id": 2, "parent": 1, "length": "250"}, TypeError, "length"),
    ({"id": 2, "parent": 1, "capacityState": {"depth": 1}}, ValueError, "result"),
    ({"id": 2, "parent": 1, "rise": 24.0}, ValueError, "the input is givenRise"),
    ({"groundElev": 100.0, "parent": 1}, ValueError, "'id'"),
    ({"id": 2, "groundElev": 100.0}, ValueError, "already the outfall"),
])
def test_malformed_elements_are_refused_before_the_library_sees_them(lib, element, error,
                                                                     words):
    """A misspelt field left at zero, or an id that wraps around in 32 bits, would give a
    plausible but wrong design; they are refused with the field named."""
    with zev.Network(library=lib) as net:
        net.add(OUTFALL)
        with pytest.raises(error, match=words):
            net.add(element)
        assert net.ids == [1]


def test_second_open_network_is_refused(lib):
    with zev.Network(library=lib) as first:
        first.add(OUTFALL)
        with pytest.raises(zev.NetworkBusyError, match="one network per process"):
            with zev.Network(library=lib):
                pass
        with pytest.raises(zev.NetworkBusyError, match="this Network is already open"):
            with first:
                pass
        assert first.element(1)["groundElev"] == OUTFALL["groundElev"]
    with pytest.raises(RuntimeError, match="not open"):
        first.element(1)


def test_network_is_released_when_its_block_raises(lib):
    with pytest.raises(KeyError):
        with zev.Network(library=lib) as net:
            net.add(OUTFALL)
            raise KeyError("host failure")
    with zev.Network(library=lib) as net:
        with pytest.raises(zev.ZevError) as raised:
            net.element(1)
        assert raised.value.code == 1  # the previous network was finalized


def design(elements, changes=None):
    with zev.Network(system=SYSTEM, elements=elements) as net:
        for element_id, fields in (changes or {}).items():
            net.update(element_id, **fields)
        net.design()
        return net.results()


def test_design_again_after_a_change_equals_a_fresh_design(lib):
    """Sizing turns a supplied crown elevation into an invert in the record, so a second
    design on the same tree would lower it twice; the binding rebuilds from the inputs."""
    crowns = [OUTFALL] + [dict(s, invertGiven=0) for s in SEWERS]
    with zev.Network(system=SYSTEM, elements=crowns, library=lib) as net:
        net.design()
        first = net.results()
        net.design()
        assert net.results() == first
        net.update(2, givenRise=30.0, givenSpan=30.0)
        net.design()
        changed = net.results()
    assert changed != first
    fresh = design([OUTFALL, dict(crowns[1], givenRise=30.0, givenSpan=30.0)] + crowns[2:])
    assert changed == fresh


# The element changed, its change, the code and the figures the message gives. In the tree
# 1 <- 2 <- 4, 1 <- 3 the parent-first walk is 1, 2, 3, 4 and the upstream-first walk 4, 3, 2, 1,
# so each failing element has elements after it in its walk that the analysis did not reach.
@pytest.mark.parametrize("element, change, code, figures", [
    (2, dict(givenLocalFlow=1e-8, caFactor1=2.0, caFactor2=1.0), 1105,
     "givenLocalFlow 1e-08 cfs over caFactor1 x caFactor2 = 2"),  # 5e-9 in/hr
    (2, dict(givenDesignFlow=1e-8), 2205, "givenDesignFlow 1e-08 cfs"),
    (3, dict(caFactor1=0.0), 2255, "design flow 0 cfs"),  # nothing drains to it
])
def test_a_failed_analysis_names_the_element_it_stopped_at(lib, element, change, code, figures):
    elements = [OUTFALL] + [dict(s, **change) if s["id"] == element else s for s in SEWERS]
    with zev.Network(system=SYSTEM, elements=elements, library=lib) as net:
        with pytest.raises(zev.ZevError) as raised:
            net.design()
        # Fields the walk never reached read as given, not as the binding's marker.
        assert not any(math.isnan(v) for e in net.elements() for v in e.values()
                       if isinstance(v, float))
    assert (raised.value.code, raised.value.element) == (code, element)
    assert figures in str(raised.value)
