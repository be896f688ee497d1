"""Finding the library: an explicit path, then ZEV_LIBRARY, then the build tree and the system.

A path that was asked for explicitly (argument or ZEV_LIBRARY) is final: when it does not load,
the binding says so instead of quietly loading another copy of the library, which could be an
older build with different results.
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
    monkeypatch.setattr(finding, "_build_tree_files", lambda: iter([lib.path]))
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
    monkeypatch.setattr(finding, "_package_files", lambda: iter([absent_package]))
    monkeypatch.setattr(finding, "_build_tree_files", lambda: iter([absent_build]))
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


def test_without_a_path_the_build_tree_next_to_the_package_is_found(lib, monkeypatch):
    monkeypatch.delenv("ZEV_LIBRARY", raising=False)
    built = [f for f in finding._build_tree_files() if os.path.exists(f)]
    if not built or os.path.realpath(built[0]) != os.path.realpath(lib.path):
        pytest.skip("the library under test is not the first build in this source tree")
    assert zev.load_library().path == built[0]
