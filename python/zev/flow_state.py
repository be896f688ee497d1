"""FlowState: one flow condition in a conduit, as the formulas and the records give it."""

from collections import namedtuple

__all__ = ["FlowState"]


class FlowState(namedtuple("FlowState", "depth velocity area wetted_perimeter froude")):
    """One flow condition in a conduit.

    depth and wetted_perimeter in inches, area in square inches, velocity in ft/s, froude
    dimensionless. All five 0, the zero state, means the library found no solution.
    """

    __slots__ = ()

    @property
    def found(self):
        """False for the zero state, which means that there is no solution."""
        return any(self)

    @classmethod
    def from_record(cls, record):
        """The named tuple of a zev.records.FlowState structure."""
        return cls(record.depth, record.velocity, record.area, record.wettedPerimeter,
                   record.froude)
