"""Shared fixtures: the library under test and the source tree's paths.

The binding is the one in this source tree, or with ZEV_TEST_INSTALLED set the installed package
(the wheel's test runs the suite so). The library is the one ZEV_LIBRARY names (CTest sets it to
the library just built), else the binding's own search, which for an installed package is its
own copy.
"""

import os
import sys
from pathlib import Path

import pytest

SOURCE_ROOT = Path(__file__).resolve().parents[2]
INSTALLED = bool(os.environ.get("ZEV_TEST_INSTALLED"))
if not INSTALLED:
    sys.path.insert(0, str(SOURCE_ROOT / "python"))

import zev  # noqa: E402

if INSTALLED and Path(zev.__file__).resolve().is_relative_to(SOURCE_ROOT):
    raise ImportError(f"ZEV_TEST_INSTALLED is set, but zev came from the source tree: {zev.__file__}")


def binding_environment(**variables):
    """The environment for a Python subprocess that imports the binding under test."""
    env = dict(os.environ, **variables)
    if not INSTALLED:
        env["PYTHONPATH"] = str(SOURCE_ROOT / "python")
    return env


@pytest.fixture(scope="session")
def lib():
    return zev.default_library()
