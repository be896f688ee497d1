"""Finding and loading the two shared libraries, with every export's C prototype declared.

libzev (include/zev.h) computes: the formulas and the analyses of one network. A loaded Library
exposes its 37 exports under their C names, letter for letter (``lib.zev_wettedPeriteter``,
``lib.zev_finialize``). libzevproject (include/zev_project.h) is the host library: it holds every
rule of a design project (reading, storms, design, the assistant, every output), and a loaded
HostLibrary exposes its ``zev_project_*`` exports. Every export has its argtypes and restype set,
so a call with a wrong argument type fails in Python instead of passing garbage to C.

Where libzev is looked for, in order:
  1. the path passed to load_library() or Network(library=...);
  2. the path in the environment variable ZEV_LIBRARY;
  3. this package's own folder, where an installed wheel carries its copy (libzev.so.1, zev.dll);
  4. the build tree next to this package (build/release, build/clang);
  5. the dynamic loader's own search (LD_LIBRARY_PATH, the loader cache, the system directories)
     and /usr/local/lib, where the default install puts it.
An explicit path or ZEV_LIBRARY is final: when it cannot be loaded that is the error, rather than
quietly loading some other copy of the library. A path is always made absolute before loading,
so a bare name in ZEV_LIBRARY cannot turn into a search of the loader's directories.

The host library is looked for beside the libzev in use: the path in ZEV_PROJECT_LIBRARY (final,
as ZEV_LIBRARY is), else libzev's own folder (a wheel and an install carry both there), else the
build tree around it (libzev in build/<preset>/src, the host library in build/<preset>/tools/zev),
else this package's folder, the source tree's builds and the loader's search. libzev is loaded
with RTLD_GLOBAL, so that the host library's dependency on libzev.so.1 is met by the copy already
loaded and both work on one network state. The Windows wheel carries libzev alone: there
host_library() raises HostLibraryNotFoundError and the formulas work all the same.
"""

import ctypes
import os
import re
import sys
import threading
from pathlib import Path

from .errors import HostLibraryNotFoundError, LibraryNotFoundError
from .records import FlowState, ManholeSewer, SystemParam

__all__ = ["Library", "HostLibrary", "load_library", "default_library", "use_library",
           "host_library", "library_version", "PROTOTYPES", "HOST_PROTOTYPES"]

_i32 = ctypes.c_int32
_f64 = ctypes.c_double
_text = ctypes.c_char_p
_size = ctypes.c_size_t
_handle = ctypes.c_void_p  # ZevProject *, opaque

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

# name: (result type, argument types), as include/zev_project.h declares them. Strings go in as
# UTF-8 bytes; a returned string is copied into bytes at once, since the handle owns it only until
# its next call; an output's bytes are read through a plain pointer and their size.
HOST_PROTOTYPES = {
    "zev_project_open": (_i32, (_text, _text, ctypes.POINTER(_handle))),
    "zev_project_open_text": (_i32, (_text, _size, _text, _text, _size, _text,
                                     ctypes.POINTER(_handle))),
    "zev_project_close": (None, (_handle,)),
    "zev_project_set_verbose": (_i32, (_handle, _i32)),
    "zev_project_set_jobs": (_i32, (_handle, _i32)),
    "zev_project_import_layers": (_i32, (_text, _text, _text, ctypes.POINTER(_text), _i32,
                                         ctypes.c_double, _i32, _text,
                                         ctypes.POINTER(_handle))),
    "zev_project_version": (_text, ()),
    "zev_project_message": (_text, (_handle,)),
    "zev_project_message_part": (_text, (_handle, _i32)),
    "zev_project_message_number": (_i32, (_handle, _i32)),
    "zev_project_check": (_i32, (_handle,)),
    "zev_project_element_count": (_i32, (_handle, ctypes.POINTER(_i32))),
    "zev_project_element": (_i32, (_handle, _i32, ctypes.POINTER(ManholeSewer),
                                   ctypes.POINTER(_i32))),
    "zev_project_element_text": (_text, (_handle, _i32)),
    "zev_project_element_index": (_i32, (_handle, _i32, ctypes.POINTER(_i32))),
    "zev_project_add_element": (_i32, (_handle, _text, _size, ctypes.POINTER(_i32))),
    "zev_project_set_element": (_i32, (_handle, _i32, _text, _size)),
    "zev_project_remove_element": (_i32, (_handle, _i32)),
    "zev_project_update": (_i32, (_handle, _text, _size)),
    "zev_project_system": (_i32, (_handle, ctypes.POINTER(SystemParam))),
    "zev_project_storm_count": (_i32, (_handle, ctypes.POINTER(_i32))),
    "zev_project_storm_name": (_text, (_handle, _i32)),
    "zev_project_storm_return_period": (_i32, (_handle, _i32, ctypes.POINTER(_i32))),
    "zev_project_design": (_i32, (_handle,)),
    "zev_project_result": (_i32, (_handle, _i32, _i32, ctypes.POINTER(ManholeSewer))),
    "zev_project_result_system": (_i32, (_handle, _i32, ctypes.POINTER(SystemParam))),
    "zev_project_outcome": (_i32, (_handle, _i32, ctypes.POINTER(_i32), ctypes.POINTER(_i32))),
    "zev_project_suggest": (_i32, (_handle,)),
    "zev_project_add_output": (_i32, (_handle, _i32, _text, _text)),
    "zev_project_set_profile": (_i32, (_handle, _text, _i32, _i32)),
    "zev_project_write": (_i32, (_handle,)),
    "zev_project_output": (_i32, (_handle, _i32, ctypes.POINTER(ctypes.c_void_p),
                                  ctypes.POINTER(_size))),
    "zev_project_compare": (_i32, (_handle, _text, _handle, _text, _text)),
    "zev_project_import": (_i32, (_text, _text, ctypes.POINTER(_handle))),
    "zev_project_storms_from_atlas14": (_i32, (_text, _text, _text, _text, _text,
                                               ctypes.POINTER(_handle))),
}

# Builds of the source tree that a plain Python process can load (a sanitizer build needs its
# runtime preloaded, so it is not among them).
_BUILD_PRESETS = ("release", "clang")

if sys.platform == "win32":
    _FILE_NAMES = ("zev.dll", "libzev.dll")
    _HOST_FILE_NAMES = ("zevproject.dll", "libzevproject.dll")
elif sys.platform == "darwin":
    _FILE_NAMES = ("libzev.1.dylib", "libzev.dylib")
    _HOST_FILE_NAMES = ("libzevproject.1.dylib", "libzevproject.dylib")
else:
    _FILE_NAMES = ("libzev.so.1", "libzev.so")
    _HOST_FILE_NAMES = ("libzevproject.so.1", "libzevproject.so")

_SYSTEM_DIRS = ("/usr/local/lib",)
# Where each library lies in a build tree, below build/<preset>.
_BUILD_FOLDER = Path("src")
_HOST_BUILD_FOLDER = Path("tools") / "zev"


def _declared(dll, path, prototypes, what):
    """The exports of a loaded file, each with its prototype; OSError when one is missing."""
    missing = [name for name in prototypes if not hasattr(dll, name)]
    if missing:
        raise OSError(f"{path} is not a complete {what}: it lacks " + ", ".join(missing))
    exports = {}
    for name, (restype, argtypes) in prototypes.items():
        function = getattr(dll, name)
        function.restype = restype
        function.argtypes = argtypes
        exports[name] = function
    return exports


class Library:
    """The loaded libzev; its exports are attributes named as in include/zev.h."""

    def __init__(self, path):
        """Loads the library file at `path` (made absolute) and declares every export.

        Raises OSError when the file cannot be loaded or lacks any of the exports.
        """
        path = os.path.abspath(os.fspath(path))
        self._bind(ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL), path)

    @classmethod
    def _by_loader_search(cls, name):
        """Loads by a bare file name, found the way the dynamic loader finds any library."""
        library = cls.__new__(cls)
        library._bind(ctypes.CDLL(name, mode=ctypes.RTLD_GLOBAL), name)
        return library

    def _bind(self, dll, path):
        self.path = path
        self._dll = dll
        self._host = None  # the HostLibrary found for this libzev, once looked for
        for name, function in _declared(dll, path, PROTOTYPES, "zev library").items():
            setattr(self, name, function)

    def __repr__(self):
        return f"<zev.Library {self.path}>"


class HostLibrary:
    """The loaded libzevproject; its exports are attributes named as in include/zev_project.h.

    `core` is the Library whose libzev it runs on.
    """

    def __init__(self, path, core):
        path = os.fspath(path)  # a bare name: the loader's own search
        self.path = path
        self.core = core
        self._dll = ctypes.CDLL(path)
        for name, function in _declared(self._dll, path, HOST_PROTOTYPES,
                                        "zev host library").items():
            setattr(self, name, function)

    def version(self):
        """The host library's version, such as "1.0.0"."""
        return self.zev_project_version().decode()

    def __repr__(self):
        return f"<zev.HostLibrary {self.path}>"


def _source_root():
    return Path(__file__).resolve().parents[2]


def _package_files(names=_FILE_NAMES):
    folder = Path(__file__).resolve().parent
    for name in names:
        yield str(folder / name)


def library_version():
    """The library's version, which is the package's: the one written into the package when
    its wheel was built, else that of include/zev.h in the source tree around it."""
    try:
        from ._version import __version__
        return __version__
    except ImportError:
        pass
    header = _source_root() / "include" / "zev.h"
    try:
        text = header.read_text(encoding="utf-8")
    except OSError:
        return "0+unknown"
    parts = [re.search(rf"^#define ZEV_VERSION_{part} (\d+)$", text, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(m.group(1) for m in parts) if all(parts) else "0+unknown"


def _build_tree_files(names=_FILE_NAMES, folder=_BUILD_FOLDER):
    root = _source_root()
    for preset in _BUILD_PRESETS:
        for name in names:
            yield str(root / "build" / preset / folder / name)


def _system_files(names=_FILE_NAMES):
    for directory in _SYSTEM_DIRS:
        for name in names:
            yield os.path.join(directory, name)


def _try_file(load, path, tried):
    if not os.path.exists(path):
        tried.append((path, "no such file"))
        return None
    try:
        return load(path)
    except OSError as error:
        tried.append((path, error))
        return None


def _try_loader_search(load, name, tried):
    try:
        return load(name)
    except OSError as error:
        tried.append((f"{name} (dynamic loader search)", error))
        return None


def _search(load, load_by_name, files, names, tried):
    """The first of `files`, then of `names` by the loader's search, then of the system's
    folders, that loads."""
    for candidate in files:
        library = _try_file(load, candidate, tried)
        if library is not None:
            return library
    for name in names:
        library = _try_loader_search(load_by_name, name, tried)
        if library is not None:
            return library
    for candidate in _system_files(names):
        library = _try_file(load, candidate, tried)
        if library is not None:
            return library
    return None


def load_library(path=None):
    """Loads libzev: from `path`, else ZEV_LIBRARY, else this package, the build tree or the
    system.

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
    library = _search(Library, Library._by_loader_search,
                      (*_package_files(), *_build_tree_files()), _FILE_NAMES, tried)
    if library is None:
        raise LibraryNotFoundError(tried)
    return library


def _host_files_beside(core):
    """The host library's files beside a libzev: its folder, then the build tree around it."""
    folder = Path(core.path).parent if os.sep in core.path else None
    if folder is None:
        return
    for name in _HOST_FILE_NAMES:
        yield str(folder / name)
    if folder.name == _BUILD_FOLDER.name:
        for name in _HOST_FILE_NAMES:
            yield str(folder.parent / _HOST_BUILD_FOLDER / name)


def host_library(core=None):
    """The host library for the libzev `core` (a Library; None: the default), loaded once.

    Raises HostLibraryNotFoundError naming every place tried, also where this build of the
    package carries libzev alone (the Windows wheel).
    """
    core = core if core is not None else default_library()
    with _default_lock:
        if core._host is not None:
            return core._host

        def load(path):
            return HostLibrary(path, core)

        explicit = os.environ.get("ZEV_PROJECT_LIBRARY")
        tried = []
        if explicit:
            try:
                host = load(os.path.abspath(explicit))
            except OSError as error:
                raise HostLibraryNotFoundError(
                    [(f"{os.path.abspath(explicit)} (ZEV_PROJECT_LIBRARY)", error)]) from None
        else:
            files = (*_host_files_beside(core), *_package_files(_HOST_FILE_NAMES),
                     *_build_tree_files(_HOST_FILE_NAMES, _HOST_BUILD_FOLDER))
            host = _search(load, load, dict.fromkeys(files), _HOST_FILE_NAMES, tried)
            if host is None:
                raise HostLibraryNotFoundError(tried)
        core._host = host
        return host


_default = None
_default_lock = threading.RLock()


def default_library():
    """The libzev the formula functions and Networks use unless given another; loaded once."""
    global _default
    with _default_lock:
        if _default is None:
            _default = load_library()
        return _default


def use_library(path):
    """Loads libzev at `path` and makes it the default; returns it."""
    global _default
    library = load_library(path)
    with _default_lock:
        _default = library
    return library
