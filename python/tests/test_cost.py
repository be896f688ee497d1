"""The cost estimate (ZEV_OUTPUT_COST_JSON): the design's quantities, priced by the project's
"costs" where it gives them, as the zev command's --json gives them beside the records."""

import json

import pytest

import zev
from test_network import PROJECT


def with_materials(**keys):
    project = json.loads(json.dumps(PROJECT))
    for element, material in zip(project["elements"][1:], ("RCP", "PVC", "RCP")):
        element["material"] = material
        element.pop("manningN", None)
    project.update(keys)
    return project


def test_cost_with_prices_sums_its_amounts(lib):
    costs = {"pipe": [{"material": "RCP", "sizeIn": size, "perFt": 50.0 + size}
                      for size in (12, 15, 18, 21, 24, 27, 30, 36)],
             "excavationPerCuYd": 30.0, "manholeEach": 4000.0, "contingencyPercent": 10}
    with zev.Network.from_project(with_materials(costs=costs), library=lib) as net:
        net.design()
        cost = net.cost()
        records = net.results_document()
    assert cost == records["cost"]
    priced = [line for line in cost["pipe"] + cost["manholes"] + [cost["excavation"]]
              if "amount" in line]
    assert cost["subtotal"] == pytest.approx(sum(line["amount"] for line in priced), abs=0.005)
    assert cost["total"] == pytest.approx(cost["subtotal"] + cost["contingency"], abs=0.005)
    assert cost["manholes"] == [{"item": "Manholes", "count": 3, "each": 4000.0,
                                 "amount": 12000.0}]
    # The PVC sewer has no price: the estimate says it is incomplete.
    assert cost["complete"] is False
    assert {line["material"] for line in cost["pipe"]} == {"RCP", "PVC"}


def test_cost_without_prices_gives_quantities_only(lib):
    with zev.Network.from_project(with_materials(), library=lib) as net:
        cost = net.cost()
        assert "cost" not in net.results_document()
    assert set(cost) == {"pipe", "excavation", "manholes", "manholeDepths"}
    assert sum(line["lengthFt"] for line in cost["pipe"]) == pytest.approx(
        sum(e["length"] for e in PROJECT["elements"][1:]))
    assert all("amount" not in line for line in cost["pipe"])
    assert cost["excavation"]["cuYd"] > 0
    assert [d["id"] for d in cost["manholeDepths"]] == [2, 3, 4]
