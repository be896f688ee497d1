"""Finding the libraries: libzev by an explicit path, then ZEV_LIBRARY, then the package, the
build tree and the system; the host library beside the libzev found.

A path that was asked for explicitly (argument, ZEV_LIBRARY, ZEV_PROJECT_LIBRARY) is final: when
it does not load, the package says so instead of quietly loading another copy of the library,
which could be an older build with different results.
"""

import _ctypes
import os
import shutil

import pytest

import zev
from zev import library as finding


@pytest.fixture
def copy_of_library(lib, tmp_path):
    """A second copy of the library file under test, to tell which one was loaded."""
    copy = tmp_path / "copy" / "libzev.so.1"
    copy.parent.mkdir()
    shutil.copy(lib.path, copy)
    return str(copy)


def test_explicit_path_comes_before_ZEV_LIBRARY(lib, copy_of_library, monkeypatch):
    monkeypatch.setenv("ZEV_LIBRARY", lib.path)
    assert zev.load_library(copy_of_library).path == copy_of_library
    assert zev.load_library().path == lib.path


def test_relative_ZEV_LIBRARY_is_taken_from_the_working_directory(copy_of_library,
                                                                  monkeypatch):
    monkeypatch.chdir(os.path.dirname(os.path.dirname(copy_of_library)))
    monkeypatch.setenv("ZEV_LIBRARY", os.path.join("copy", "libzev.so.1"))
    assert zev.load_library().path == copy_of_library


@pytest.mark.parametrize("how", ["argument", "environment"])
def test_a_path_asked_for_is_final(lib, tmp_path, monkeypatch, how):
    missing = str(tmp_path / "nowhere" / "libzev.so.1")
    monkeypatch.setattr(finding, "_build_tree_files", lambda *folder: iter([lib.path]))
    if how == "environment":
        monkeypatch.setenv("ZEV_LIBRARY", missing)
        load = zev.load_library
    else:
        monkeypatch.delenv("ZEV_LIBRARY", raising=False)
        load = lambda: zev.load_library(missing)  # noqa: E731
    with pytest.raises(zev.LibraryNotFoundError) as raised:
        load()
    assert [place for place, _ in raised.value.tried] == [
        missing + (" (ZEV_LIBRARY)" if how == "environment" else " (path given)")]


def test_a_library_without_every_export_is_refused():
    # Any shared object that is not zev: the interpreter's own ctypes extension.
    with pytest.raises(zev.LibraryNotFoundError, match="lacks zev_initialize"):
        zev.load_library(_ctypes.__file__)


def test_search_falls_back_through_package_build_tree_and_system(lib, tmp_path, monkeypatch):
    monkeypatch.delenv("ZEV_LIBRARY", raising=False)
    absent_package = str(tmp_path / "site-packages" / "zev" / "libzev.so.1")
    absent_build = str(tmp_path / "build" / "release" / "src" / "libzev.so.1")
    monkeypatch.setattr(finding, "_package_files", lambda *names: iter([absent_package]))
    monkeypatch.setattr(finding, "_build_tree_files", lambda *folder: iter([absent_build]))
    monkeypatch.setattr(finding, "_FILE_NAMES", ("libzev-absent.so.1",))
    monkeypatch.setattr(finding, "_SYSTEM_DIRS", (str(tmp_path / "lib"),))
    with pytest.raises(zev.LibraryNotFoundError) as raised:
        zev.load_library()
    assert [place for place, _ in raised.value.tried] == [
        absent_package,
        absent_build,
        "libzev-absent.so.1 (dynamic loader search)",
        str(tmp_path / "lib" / "libzev-absent.so.1"),
    ]
    assert "ZEV_LIBRARY" in str(raised.value)

    # A file name the loader's own search cannot find among the libraries already loaded.
    system_copy = tmp_path / "lib" / "libzev-system.so.1"
    system_copy.parent.mkdir()
    shutil.copy(lib.path, system_copy)
    monkeypatch.setattr(finding, "_FILE_NAMES", (system_copy.name,))
    assert zev.load_library().path == str(system_copy)


def build_tree(root, lib, host=None):
    """A build tree under `root` as CMake lays it out: libzev in build/release/src, the host
    library in build/release/tools/zev; returns their paths."""
    core = root / "build" / "release" / "src" / "libzev.so.1"
    core.parent.mkdir(parents=True)
    shutil.copy(lib.path, core)
    if host is None:
        return str(core), None
    beside = root / "build" / "release" / "tools" / "zev" / "libzevproject.so.1"
    beside.parent.mkdir(parents=True)
    shutil.copy(host.path, beside)
    return str(core), str(beside)


def test_without_a_path_the_build_tree_next_to_the_package_is_found(lib, tmp_path,
                                                                    monkeypatch):
    core, _ = build_tree(tmp_path, lib)
    monkeypatch.delenv("ZEV_LIBRARY", raising=False)
    monkeypatch.setattr(finding, "_package_files", lambda *names: iter([]))
    monkeypatch.setattr(finding, "_source_root", lambda: tmp_path)
    assert zev.load_library().path == core


@pytest.fixture
def host(lib):
    return zev.host_library(lib)


def test_the_host_library_is_found_in_the_build_tree_around_libzev(lib, host, tmp_path,
                                                                   monkeypatch):
    core, beside = build_tree(tmp_path, lib, host)
    monkeypatch.delenv("ZEV_PROJECT_LIBRARY", raising=False)
    found = zev.host_library(zev.load_library(core))
    assert found.path == beside and found.version() == zev.__version__


def test_the_host_library_is_found_beside_libzev_as_a_wheel_carries_it(lib, host, tmp_path,
                                                                      monkeypatch):
    for library, name in ((lib, "libzev.so.1"), (host, "libzevproject.so.1")):
        shutil.copy(library.path, tmp_path / name)
    monkeypatch.delenv("ZEV_PROJECT_LIBRARY", raising=False)
    core = zev.load_library(tmp_path / "libzev.so.1")
    assert zev.host_library(core).path == str(tmp_path / "libzevproject.so.1")


def test_ZEV_PROJECT_LIBRARY_is_final(lib, tmp_path, monkeypatch):
    missing = tmp_path / "libzevproject.so.1"
    monkeypatch.setenv("ZEV_PROJECT_LIBRARY", str(missing))
    with pytest.raises(zev.HostLibraryNotFoundError) as raised:
        zev.host_library(zev.load_library(lib.path))
    assert [place for place, _ in raised.value.tried] == [f"{missing} (ZEV_PROJECT_LIBRARY)"]


def test_without_the_host_library_the_formulas_work_and_projects_say_why(lib, tmp_path,
                                                                         monkeypatch):
    """The Windows wheel carries libzev alone."""
    alone = tmp_path / "libzev.so.1"
    shutil.copy(lib.path, alone)
    monkeypatch.delenv("ZEV_PROJECT_LIBRARY", raising=False)
    monkeypatch.setattr(finding, "_package_files", lambda *names: iter([]))
    monkeypatch.setattr(finding, "_build_tree_files", lambda *folder: iter([]))
    monkeypatch.setattr(finding, "_HOST_FILE_NAMES", ("libzevproject-absent.so.1",))
    monkeypatch.setattr(finding, "_SYSTEM_DIRS", ())
    core = zev.load_library(alone)
    assert zev.flow_area(shape=zev.Shape.BOX, rise=24, span=36, depth=12, library=core) == 432.0
    with pytest.raises(zev.HostLibraryNotFoundError, match="not in this build") as raised:
        zev.Network(library=core)
    assert isinstance(raised.value, zev.LibraryNotFoundError)
    assert raised.value.tried[0][0] == str(tmp_path / "libzevproject-absent.so.1")
