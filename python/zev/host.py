"""One design project held by the host library (include/zev_project.h), behind its handle.

A Project wraps a ZevProject handle: every call on it returns a result class, and a refusal is
raised as the exception of its class, built from the parts of the library's message (the file,
line and column, the element, the field; for a design, the analysis and libzev's code). Outputs
go to files or to buffers the handle keeps, through the library's writer, which writes each file
whole or not at all and refuses an output that names an input.

The numbers below are the header's enums, value for value (the tests compare them with it).
"""

import ctypes
import enum
import os

from .errors import OutputError, UsageError, ZevError
from .input_error import InputError
from .records import ManholeSewer, SystemParam

__all__ = ["Output", "Project", "DESIGN_STORM"]

# enum ZevProjectResult: the zev command's exit codes
OK = 0
INPUT_REFUSED = 1
DESIGN_REFUSED = 2
OUTPUT_FAILED = 3
USAGE = 64

DESIGN_STORM = 0  # storm 0 is the design storm; storm s > 0 the project's check storm s


class Output(enum.IntEnum):
    """What an output holds (enum ZevOutputKind)."""

    CHECK = 1               # the line zev check prints: what the project holds
    TABLE = 2               # the results table for a terminal, with the check storms'
    JSON = 3                # every field of every record, by its name in zev.h
    CSV = 4                 # the results table with units in the column names
    PROFILE_SVG = 5         # the hydraulic profile of a path
    PROFILE_PNG = 6
    PROFILE_CSV = 7         # the profile's manholes: distance and levels, as CSV
    REPORT_HTML = 8         # the design report, one self-contained HTML file
    REPORT_PDF = 9
    SWMM = 10               # an EPA SWMM 5 model of the design
    GPKG = 11               # GIS layers: GeoPackage (where built with GDAL)
    GEOJSON = 12            # GIS layers: GeoJSON (where built with GDAL)
    PROJECT = 13            # the project's inputs as a project file, as edited
    SUGGESTIONS = 14        # the assistant's account, as zev design --suggest prints it
    SUGGESTIONS_JSON = 15   # each proposal as fields (JSON)
    REVISED_PROJECT = 16    # the project with the assistant's changes
    DXF = 17                # the plan and a profile sheet per path, as a CAD drawing (DXF, ft)
    LANDXML = 18            # the network as a LandXML 1.2 pipe network (needs plan data)
    CHECKS_JSON = 21        # the design's findings against the project's checks (JSON)
    COST_JSON = 22          # the cost estimate, priced where the project gives "costs" (JSON)


# enum ZevMessagePart
_FILE, _ELEMENT_NAME, _FIELD, _CALL = 1, 2, 3, 4
# enum ZevMessageNumber
_CLASS, _LINE, _COLUMN, _HAS_ELEMENT, _ELEMENT_ID, _CODE = 1, 2, 3, 4, 5, 6


def _path(path):
    """A path as the library takes it: bytes, "-" for standard output."""
    return os.fsencode(os.fspath(path))


def _text(value):
    return (value or b"").decode("utf-8", "replace")


class Project:
    """A ZevProject handle of the host library `host` (a zev.library.HostLibrary)."""

    def __init__(self, host, handle):
        self.host = host
        self._handle = handle

    # ---- opening and closing ------------------------------------------------------------------

    @classmethod
    def _opened(cls, host, result, handle):
        if not handle.value:
            raise InputError("the host library could not make a project handle (out of memory)")
        project = cls(host, handle)
        if result != OK:
            error = project.refusal(result)
            project.close()
            raise error
        return project

    @classmethod
    def open(cls, host, path, elements_csv=None):
        """The project file at `path`; its elements from `elements_csv` when that is given."""
        handle = ctypes.c_void_p()
        result = host.zev_project_open(_path(path), None if elements_csv is None
                                       else _path(elements_csv), ctypes.byref(handle))
        return cls._opened(host, result, handle)

    @classmethod
    def open_text(cls, host, text=None, name=None, elements=None, elements_name=None):
        """A project from its text (bytes; None: an empty project to build), named `name` in
        messages, with `elements` (bytes of element CSV, named `elements_name`) when given."""
        handle = ctypes.c_void_p()
        result = host.zev_project_open_text(
            text, 0 if text is None else len(text), None if name is None else name.encode(),
            elements, 0 if elements is None else len(elements),
            None if elements_name is None else _path(elements_name), ctypes.byref(handle))
        return cls._opened(host, result, handle)

    @classmethod
    def storms_from_atlas14(cls, host, path, return_periods=None, relation=None, fit_range=None):
        """The summary and the {"storms": [...]} document (bytes each) that
        zev_project_storms_from_atlas14 makes of the NOAA Atlas 14 estimate at `path`; the
        arguments as text the library reads (None: its defaults)."""
        handle = ctypes.c_void_p()

        def given(value):
            return None if value is None else value.encode()

        result = host.zev_project_storms_from_atlas14(
            _path(path), given(return_periods), given(relation), given(fit_range), None,
            ctypes.byref(handle))
        project = cls._opened(host, result, handle)
        try:
            return project._buffer(0), project._buffer(1)
        finally:
            project.close()

    def _buffer(self, index):
        data, size = ctypes.c_void_p(), ctypes.c_size_t()
        self.call("zev_project_output", index, ctypes.byref(data), ctypes.byref(size))
        return ctypes.string_at(data, size.value) if size.value else b""

    def close(self):
        if self._handle is not None:
            self.host.zev_project_close(self._handle)
            self._handle = None

    @property
    def closed(self):
        return self._handle is None

    # ---- calls and refusals -------------------------------------------------------------------

    def refusal(self, result):
        """The exception of result class `result`, with the parts of the handle's message."""
        host, handle = self.host, self._handle
        message = _text(host.zev_project_message(handle))

        def part(which):
            return _text(host.zev_project_message_part(handle, which))

        def number(which):
            return host.zev_project_message_number(handle, which)

        element = number(_ELEMENT_ID) if number(_HAS_ELEMENT) else None
        if result == INPUT_REFUSED:
            return InputError(message, file=part(_FILE), line=number(_LINE) or None,
                              column=number(_COLUMN) or None, element=element,
                              element_name=part(_ELEMENT_NAME), field=part(_FIELD))
        if result == DESIGN_REFUSED:
            return ZevError(message, code=number(_CODE), function=part(_CALL), element=element,
                            element_name=part(_ELEMENT_NAME), file=part(_FILE))
        if result == OUTPUT_FAILED:
            return OutputError(message, file=part(_FILE))
        if result == USAGE:
            return UsageError(message, file=part(_FILE))
        return RuntimeError(f"the host library returned the unknown result class {result}:"
                            f" {message}")

    def call(self, name, *args):
        """Calls the export `name` on the handle; raises the refusal of any class but OK."""
        result = getattr(self.host, name)(self._handle, *args)
        if result != OK:
            raise self.refusal(result)

    def result_of(self, name, *args):
        """Calls the export `name` on the handle and returns its result class as it is."""
        return getattr(self.host, name)(self._handle, *args)

    def text(self, name, *args):
        """The string an export returns, decoded (copied at once: the handle owns it)."""
        return _text(getattr(self.host, name)(self._handle, *args))

    def json_call(self, name, *args, document):
        """Calls an export that takes JSON text (bytes) and its length after `args`."""
        self.call(name, *args, document, len(document))

    # ---- reading ------------------------------------------------------------------------------

    def count(self, name, *args):
        value = ctypes.c_int32()
        self.call(name, *args, ctypes.byref(value))
        return value.value

    def element(self, index):
        """(input record, parent id as the library gives it: 0 for the outfall)."""
        record, parent = ManholeSewer(), ctypes.c_int32()
        self.call("zev_project_element", index, ctypes.byref(record), ctypes.byref(parent))
        return record, parent.value

    def result(self, storm, index):
        record = ManholeSewer()
        self.call("zev_project_result", storm, index, ctypes.byref(record))
        return record

    def system(self, storm=None):
        """The parameter block as given (storm None), or after the storm's run."""
        block = SystemParam()
        if storm is None:
            self.call("zev_project_system", ctypes.byref(block))
        else:
            self.call("zev_project_result_system", storm, ctypes.byref(block))
        return block

    def outcome(self, storm):
        """(libzev's result code, index of the element stopped at or -1); UsageError when the
        storm has not been run."""
        code, stopped = ctypes.c_int32(), ctypes.c_int32()
        self.call("zev_project_outcome", storm, ctypes.byref(code), ctypes.byref(stopped))
        return code.value, stopped.value

    def has_run(self, storm):
        code, stopped = ctypes.c_int32(), ctypes.c_int32()
        return self.result_of("zev_project_outcome", storm, ctypes.byref(code),
                              ctypes.byref(stopped)) == OK

    # ---- outputs ------------------------------------------------------------------------------

    def write(self, outputs):
        """Writes (kind, path or None for a buffer, option or None) of each output, in one run
        of the library's writer; returns the bytes of the buffers, in the order asked for."""
        # Every kind is checked before the first is asked for: the handle keeps the outputs asked
        # for until the next write, so one refused half-way would stay for that write.
        outputs = [(Output(kind), path, option) for kind, path, option in outputs]
        buffers = []  # the place of each buffer among the outputs asked for
        for index, (kind, path, option) in enumerate(outputs):
            self.call("zev_project_add_output", int(kind), None if path is None else _path(path),
                      None if option is None else option.encode())
            if path is None:
                buffers.append(index)
        self.call("zev_project_write")
        found = []
        for index in buffers:
            data, size = ctypes.c_void_p(), ctypes.c_size_t()
            self.call("zev_project_output", index, ctypes.byref(data), ctypes.byref(size))
            found.append(ctypes.string_at(data, size.value) if size.value else b"")
        return found

    def output(self, kind):
        """The bytes of one output, written to a buffer."""
        return self.write([(kind, None, None)])[0]
