"""Which element an analysis stopped at, found from the records it left behind.

An analysis that fails returns only a code; it stops at the first element that fails, the
elements before it in its walk keep their new results and the elements after it are untouched.
Each analysis writes one field of every element it reaches before anything there can fail: the
local flow (local contributions), the design flow (routing, the first step of sizing) and the
manhole loss head (the first step of backwater). The binding hands every record to the library
with these three fields holding a NaN of its own bit pattern, which no computation produces;
the element that stopped a walk is then the last one, in walk order, whose field no longer holds
it. None of these fields is read before the analysis that owns it writes it.

Walk orders, over the tree as the library holds it (siblings in the order they were added):
  parent-first:   an element, then its later siblings' subtrees, then its own upstream
                  elements; local contributions and backwater walk so;
  upstream-first: the exact reverse of parent-first; sizing walks so.
"""

import ctypes
import struct

from .records import ManholeSewer

__all__ = ["WATCHED", "mark_unwritten", "unwritten", "parent_first", "stopping_element"]

_UNWRITTEN = struct.pack("<Q", 0x7FF8_7A65_7600_0DE5)  # a quiet NaN with a payload of our own

# export -> (the field it writes first at every element, whether it walks upstream-first)
WATCHED = {
    "zev_calcLocalContrib": ("localFlow", False),
    "zev_sizeSewers": ("designFlow", True),
    "zev_calcBackwater": ("lossHead", False),
}

_OFFSETS = {name: getattr(ManholeSewer, name).offset for name, _ in WATCHED.values()}


def mark_unwritten(record):
    """Puts the not-yet-written pattern into the watched fields of a ManholeSewer structure."""
    base = ctypes.addressof(record)
    for offset in _OFFSETS.values():
        ctypes.memmove(base + offset, _UNWRITTEN, len(_UNWRITTEN))


def unwritten(record, field):
    """Whether `field` of the record still holds the not-yet-written pattern."""
    offset = _OFFSETS[field]
    return ctypes.string_at(ctypes.addressof(record) + offset, len(_UNWRITTEN)) == _UNWRITTEN


def parent_first(root, children):
    """The library's parent-first order over `children` (id -> upstream ids), from `root`."""
    order = []
    # Each stack entry is a sibling chain still to walk: (list of ids, position in it).
    stack = [([root], 0)]
    while stack:
        chain, position = stack.pop()
        element = chain[position]
        order.append(element)
        upstream = children(element)
        if upstream:
            stack.append((upstream, 0))
        if position + 1 < len(chain):
            stack.append((chain, position + 1))
    return order


def stopping_element(export, records, order):
    """The id of the element at which `export` stopped, or None when no element shows it.

    `records` maps ids to the records read back after the failed call; `order` is the
    parent-first order of the ids.
    """
    field, upstream_first = WATCHED[export]
    walk = reversed(order) if upstream_first else order
    stopped = None
    for element in walk:
        if not unwritten(records[element], field):
            stopped = element
    return stopped
