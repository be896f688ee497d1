"""Finding and loading the shared library, with every export's C prototype declared.

A loaded Library exposes the 37 exports under their C names, letter for letter
(``lib.zev_wettedPeriteter``, ``lib.zev_finialize``), each with argtypes and restype set, so a
call with a wrong argument type fails in Python instead of passing garbage to C.

Where the library is looked for, in order:
  1. the path passed to load_library() or Network(library=...);
  2. the path in the environment variable ZEV_LIBRARY;
  3. this package's own folder, where an installed wheel carries its copy (libzev.so.1, zev.dll);
  4. the build tree next to this package (build/release, build/clang);
  5. the dynamic loader's own search (LD_LIBRARY_PATH, the loader cache, the system directories)
     and /usr/local/lib, where the default install puts it.
An explicit path or ZEV_LIBRARY is final: when it cannot be loaded that is the error, rather than
quietly loading some other copy of the library. A path is always made absolute before loading,
so a bare name in ZEV_LIBRARY cannot turn into a search of the loader's directories.
"""

import ctypes
import os
import re
import sys
import threading
from pathlib import Path

from .errors import LibraryNotFoundError
from .records import FlowState, ManholeSewer, SystemParam

__all__ = ["Library", "load_library", "default_library", "use_library", "library_version",
           "PROTOTYPES"]

_i32 = ctypes.c_int32
_f64 = ctypes.c_double
_text = ctypes.c_char_p

# name: (result type, argument types), as include/zev.h declares them.
PROTOTYPES = {
    # state and parameters
    "zev_initialize": (_i32, ()),
    "zev_finialize": (_i32, ()),
    "zev_setSystemParam": (_i32, (ctypes.POINTER(SystemParam),)),
    "zev_getSystemParam": (_i32, (ctypes.POINTER(SystemParam),)),
    # network building
    "zev_addManholeSewer": (_i32, (_i32, ctypes.POINTER(ManholeSewer))),
    "zev_getManholeSewer": (_i32, (_i32, ctypes.POINTER(ManholeSewer))),
    # network analyses
    "zev_calcLocalContrib": (_i32, ()),
    "zev_sizeSewers": (_i32, ()),
    "zev_calcBackwater": (_i32, ()),
    "zev_calcExcavaton": (_i32, ()),
    # section geometry: shape, rise, span, depth
    "zev_flowArea": (_f64, (_i32, _f64, _f64, _f64)),
    "zev_wettedPeriteter": (_f64, (_i32, _f64, _f64, _f64)),
    "zev_flowTopWidth": (_f64, (_i32, _f64, _f64, _f64)),
    # uniform flow and required size
    "zev_manningVelocity": (_f64, (_f64, _f64, _f64)),
    "zev_frictionSlope": (_f64, (_f64, _f64, _f64)),
    "zev_froudeNumber": (_f64, (_f64, _f64, _f64)),
    "zev_manningDiameter": (_f64, (_i32, _f64, _f64, _f64)),
    "zev_pressurizedDiameter": (_f64, (_i32, _f64, _f64)),
    # flow states
    "zev_pressurizedFlow": (FlowState, (_i32, _f64, _f64, _f64)),
    "zev_manningFullFlow": (FlowState, (_i32, _f64, _f64, _f64, _f64, _f64)),
    "zev_normalDepth": (FlowState, (_i32, _f64, _f64, _f64, _f64, _f64)),
    "zev_criticalDepth": (FlowState, (_i32, _f64, _f64, _f64, _f64, _f64)),
    # rainfall intensity
    "zev_calcIntensity": (_f64, (_f64,) * 5),
    "zev_calcIntensityTable": (_f64, (_f64,) * 8),
    "zev_linterp": (_f64, (_f64,) * 5),
    # runoff coefficients: soil group, return period, imperviousness
    "zev_runoffCoeff": (_f64, (_text, _i32, _f64)),
    "zev_runoffCoeffCorr": (_f64, (_text, _i32, _f64)),
    # times of concentration and small rational-method formulas
    "zev_calcRationalFlow": (_f64, (_f64,) * 3),
    "zev_calcConvCoeff": (_f64, (_f64,)),
    "zev_calcTp": (_f64, (_f64,) * 2),
    "zev_calcTc": (_f64, (_f64,) * 6),
    "zev_calcRegionalTc": (_f64, (_f64,)),
    "zev_calcMinTc": (_f64, (_f64,) * 2),
    "zev_flowTravelTime": (_f64, (_f64,) * 2),
    "zev_initialFlowTime": (_f64, (_f64,) * 3),
    "zev_calcChannelLen": (_f64, (_f64,) * 2),
    "zev_calcOverlandLen": (_f64, (_f64,) * 2),
}

# Builds of the source tree that a plain Python process can load (a sanitizer build needs its
# runtime preloaded, so it is not among them).
_BUILD_PRESETS = ("release", "clang")

if sys.platform == "win32":
    _FILE_NAMES = ("zev.dll", "libzev.dll")
elif sys.platform == "darwin":
    _FILE_NAMES = ("libzev.1.dylib", "libzev.dylib")
else:
    _FILE_NAMES = ("libzev.so.1", "libzev.so")

_SYSTEM_DIRS = ("/usr/local/lib",)


class Library:
    """The loaded shared library; its exports are attributes named as in the C header."""

    def __init__(self, path):
        """Loads the library file at `path` (made absolute) and declares every export.

        Raises OSError when the file cannot be loaded or lacks any of the exports.
        """
        path = os.path.abspath(os.fspath(path))
        self._bind(ctypes.CDLL(path), path)

    @classmethod
    def _by_loader_search(cls, name):
        """Loads by a bare file name, found the way the dynamic loader finds any library."""
        library = cls.__new__(cls)
        library._bind(ctypes.CDLL(name), name)
        return library

    def _bind(self, dll, path):
        missing = [name for name in PROTOTYPES if not hasattr(dll, name)]
        if missing:
            raise OSError(f"{path} is not a complete zev library: it lacks " + ", ".join(missing))
        self.path = path
        self._dll = dll
        for name, (restype, argtypes) in PROTOTYPES.items():
            function = getattr(dll, name)
            function.restype = restype
            function.argtypes = argtypes
            setattr(self, name, function)

    def __repr__(self):
        return f"<zev.Library {self.path}>"


def _package_files():
    folder = Path(__file__).resolve().parent
    for name in _FILE_NAMES:
        yield str(folder / name)


def library_version():
    """The library's version, which is the package's: the one written into the package when
    its wheel was built, else that of include/zev.h in the source tree around it."""
    try:
        from ._version import __version__
        return __version__
    except ImportError:
        pass
    header = Path(__file__).resolve().parents[2] / "include" / "zev.h"
    try:
        text = header.read_text(encoding="utf-8")
    except OSError:
        return "0+unknown"
    parts = [re.search(rf"^#define ZEV_VERSION_{part} (\d+)$", text, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(m.group(1) for m in parts) if all(parts) else "0+unknown"


def _build_tree_files():
    root = Path(__file__).resolve().parents[2]
    for preset in _BUILD_PRESETS:
        for name in _FILE_NAMES:
            yield str(root / "build" / preset / "src" / name)


def _system_files():
    for directory in _SYSTEM_DIRS:
        for name in _FILE_NAMES:
            yield os.path.join(directory, name)


def _try_file(path, tried):
    if not os.path.exists(path):
        tried.append((path, "no such file"))
        return None
    try:
        return Library(path)
    except OSError as error:
        tried.append((path, error))
        return None


def _try_loader_search(name, tried):
    try:
        return Library._by_loader_search(name)
    except OSError as error:
        tried.append((f"{name} (dynamic loader search)", error))
        return None


def load_library(path=None):
    """Loads the library: from `path`, else ZEV_LIBRARY, else this package, the build tree or
    the system.

    Raises LibraryNotFoundError naming every place tried and why each failed.
    """
    if path is None and os.environ.get("ZEV_LIBRARY"):
        path, origin = os.environ["ZEV_LIBRARY"], "ZEV_LIBRARY"
    else:
        origin = "path given"
    if path is not None:
        try:
            return Library(path)
        except OSError as error:
            place = f"{os.path.abspath(os.fspath(path))} ({origin})"
            raise LibraryNotFoundError([(place, error)]) from None
    tried = []
    for candidate in (*_package_files(), *_build_tree_files()):
        library = _try_file(candidate, tried)
        if library is not None:
            return library
    for name in _FILE_NAMES:
        library = _try_loader_search(name, tried)
        if library is not None:
            return library
    for candidate in _system_files():
        library = _try_file(candidate, tried)
        if library is not None:
            return library
    raise LibraryNotFoundError(tried)


_default = None
_default_lock = threading.Lock()


def default_library():
    """The library the formula functions and Networks use unless given another; loaded once."""
    global _default
    with _default_lock:
        if _default is None:
            _default = load_library()
        return _default


def use_library(path):
    """Loads the library at `path` and makes it the default; returns it."""
    global _default
    library = load_library(path)
    with _default_lock:
        _default = library
    return library
