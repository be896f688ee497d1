"""Errors of the binding: result codes of the library in words, and failures to load it.

The state, network and analysis exports return an int32 result code, 0 for success. The small
codes mean different things for different exports (1 is an empty network for an analysis but a
missing record for an addition), so a code is put into words together with the export that
returned it. The analysis codes are banded: 1000s local contributions, 2000s sizing, 3000s
backwater.
"""

__all__ = ["ZevError", "LibraryNotFoundError", "NetworkBusyError", "meaning"]

_ADD = "zev_addManholeSewer"
_GET = "zev_getManholeSewer"

_OUT_OF_MEMORY = "the library ran out of memory for the element"

# Meanings that depend on the export: (code, export) -> words.
_BY_EXPORT = {
    (1, _ADD): "the record is missing (null pointer)",
    (3, _ADD): "an element with this id is already in the network",
    (3, _GET): "no element has this id",
}

# Meanings shared by every export that can return the code.
_COMMON = {
    -1: _OUT_OF_MEMORY,
    1: "the network is empty",
    2: "the first element added must be the outfall, with parent id 0",
    4: "no element in the network has the parent id",
    5: _OUT_OF_MEMORY,
    1105: "local contributions: a given local flow implies a rainfall intensity below 1e-8 in/hr",
    2205: "sizing: a given design flow implies a rainfall intensity below 1e-8 in/hr",
    2255: "sizing: no sewer size could be computed (the required size came out 0, for instance"
          " for a design flow or a Manning n below 1e-8)",
    2305: "sizing: no normal or critical depth was found for the chosen size",
    3005: "backwater: an open-channel part remains but the normal-depth Froude number is not"
          " positive",
    3355: "backwater: the consistency check of the water levels at a manhole failed",
    3455: "backwater: the subcritical profile along a sewer found no depth",
    3505: "backwater: a step of the supercritical profile along a sewer failed",
}


def meaning(code, function=None):
    """The meaning of a result code in words, as returned by the export named `function`."""
    words = _BY_EXPORT.get((code, function)) or _COMMON.get(code)
    return words if words is not None else f"unknown result code {code}"


class ZevError(Exception):
    """A library export returned a non-zero result code.

    Attributes: `code` (the int32 result), `function` (the export's name), `meaning` (the code
    in words) and `element` (the id of the element concerned, when the call names one).
    """

    def __init__(self, code, function, element=None, detail=None):
        self.code = code
        self.function = function
        self.element = element
        self.meaning = meaning(code, function)
        text = f"{function} returned {code}: {self.meaning}"
        if element is not None:
            text += f" (element {element})"
        if detail:
            text += f"; {detail}"
        super().__init__(text)


class LibraryNotFoundError(OSError):
    """The shared library could not be loaded; `tried` lists each place and why it failed."""

    def __init__(self, tried):
        self.tried = list(tried)
        lines = "\n".join(f"  {place}: {reason}" for place, reason in self.tried)
        super().__init__(
            "cannot load the zev library; tried, in order:\n" + lines
            + "\nPass the library's path, or set ZEV_LIBRARY to it.")


class NetworkBusyError(RuntimeError):
    """A second Network was opened while one is open: the library holds one network per process."""
