"""Python binding of zev, the storm sewer network design library.

Loads the shared library (libzev.so) with ctypes; nothing beyond the standard library is needed.

  zev.flow_area(shape=zev.Shape.CIRCULAR, rise=24, span=24, depth=12)  # formulas, keyword args
  with zev.Network(system={...}) as net:                               # a network design
      net.add({"id": 1, "groundElev": 97.0})                           # the outfall
      net.add({"id": 2, "parent": 1, ...})
      net.design()
      net.element(2).up_hgl                                            # ft; or ["upHgl"]
      net.results_frame()                                              # with pandas
      net.check_storms()              # a project's check storms on the design (zev.storms)
      net.suggest()                   # changes that get a refused design through (zev.assistant)

Units are US customary: inches for conduit sizes and flow depths, feet for lengths and
elevations, cfs, ft/s, minutes and in/hr. python -m zev design PROJECT runs the zev command's
design through the binding.
"""

from .errors import LibraryNotFoundError, NetworkBusyError, ZevError, meaning
from .input_error import InputError, InputTypeError
from .formulas import *  # noqa: F401,F403  (the formula functions, Shape and FlowState)
from .formulas import __all__ as _formula_names
from .library import Library, default_library, load_library, use_library
from .library import library_version as _library_version
from .network import Network
from .project import load_project, save_project
from .records import Element, System
from .storms import Storm, StormResult
from .assistant import Suggestion, Suggestions

__version__ = _library_version()

__all__ = [
    "Library", "load_library", "default_library", "use_library",
    "Network", "Element", "System", "load_project", "save_project",
    "Storm", "StormResult", "Suggestion", "Suggestions",
    "ZevError", "InputError", "InputTypeError", "LibraryNotFoundError", "NetworkBusyError",
    "meaning",
    *_formula_names,
]
