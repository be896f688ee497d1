"""Python face of zev, the storm sewer network design library.

Two shared libraries, loaded with ctypes; nothing beyond the standard library is needed. libzev
computes the formulas; libzevproject, the host library, holds every rule of a design project
(reading project files, storms, design, the assistant, every output), so a project designed here
is designed, checked and written exactly as the zev command does it.

  zev.flow_area(shape=zev.Shape.CIRCULAR, rise=24, span=24, depth=12)  # formulas, keyword args
  with zev.Network.from_project("subdivision.json") as net:            # a project file
      net.design()                                                     # design and check storms
      net.element(2).up_hgl                                            # ft; or ["upHgl"]
      net.write_results("results.json")                                # as zev design --json
      net.results_frame()                                              # with pandas
  with zev.Network(system={...}) as net:                               # a project built by script
      net.add({"id": 1, "groundElev": 97.0})                           # the outfall
      net.add({"id": 2, "parent": 1, ...})
      net.suggest()                   # changes that get a refused design through

Units are US customary: inches for conduit sizes and flow depths, feet for lengths and
elevations, cfs, ft/s, minutes and in/hr. python -m zev check|design|profile PROJECT runs the zev
command's check, design and profile through the package.
"""

from .errors import (
    HostLibraryNotFoundError, LibraryNotFoundError, OutputError, UsageError, ZevError, meaning,
)
from .input_error import InputError, InputTypeError
from .formulas import *  # noqa: F401,F403  (the formula functions, Shape and FlowState)
from .formulas import __all__ as _formula_names
from .host import Output
from .library import HostLibrary, Library, default_library, host_library, load_library, use_library
from .library import library_version as _library_version
from .network import (
    Finding, Network, Outcome, ProfilePoint, Storm, StormResult, Suggestion, Suggestions,
    load_project, save_project, storms_from_atlas14,
)
from .records import Element, System

__version__ = _library_version()

__all__ = [
    "Library", "HostLibrary", "load_library", "default_library", "use_library", "host_library",
    "Network", "Element", "System", "Output", "Outcome", "ProfilePoint", "Finding", "load_project",
    "save_project", "storms_from_atlas14", "Storm", "StormResult", "Suggestion", "Suggestions",
    "ZevError", "InputError", "InputTypeError", "OutputError", "UsageError",
    "LibraryNotFoundError", "HostLibraryNotFoundError", "meaning",
    *_formula_names,
]
