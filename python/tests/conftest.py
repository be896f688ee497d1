"""Shared fixtures: the libraries under test, the zev command to compare with, the source tree.

The package is the one in this source tree, or with ZEV_TEST_INSTALLED set the installed package
(the wheel's test runs the suite so). libzev is the one ZEV_LIBRARY names and the host library
the one ZEV_PROJECT_LIBRARY names (CTest sets both to the libraries just built), else the
package's own search, which for an installed package is its own copies.

A test that needs a part this machine may lack (the command, ZEV_TOOL; pandas) skips without
it, and fails instead when ZEV_REQUIRE_ALL_PARTS is set, as CTest sets it for a build configured
to require every part: a run that was meant to test everything does not pass by testing less.
"""

import importlib
import math
import os
import subprocess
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

EXAMPLES = sorted((SOURCE_ROOT / "examples").glob("*.json"))
SUBDIVISION = SOURCE_ROOT / "examples" / "subdivision.json"
STORMS = SOURCE_ROOT / "examples" / "subdivision-storms.json"


def require(available, what):
    """Skips the test when `what` is not `available`; fails it under ZEV_REQUIRE_ALL_PARTS."""
    if available:
        return
    if os.environ.get("ZEV_REQUIRE_ALL_PARTS"):
        pytest.fail(f"{what} is missing, and ZEV_REQUIRE_ALL_PARTS asks for every part")
    pytest.skip(f"{what} is missing")


def binding_environment(**variables):
    """The environment for a Python subprocess that imports the package under test."""
    env = dict(os.environ, **variables)
    if not INSTALLED:
        env["PYTHONPATH"] = str(SOURCE_ROOT / "python")
    return env


@pytest.fixture(scope="session")
def lib():
    return zev.default_library()


@pytest.fixture(scope="session")
def tool():
    """The zev command to compare with (ZEV_TOOL)."""
    path = os.environ.get("ZEV_TOOL")
    require(path and os.path.exists(path), "the zev command (ZEV_TOOL)")
    return path


@pytest.fixture(scope="session")
def pandas():
    try:
        module = importlib.import_module("pandas")
    except ImportError:
        module = None
    require(module, "pandas (python3-pandas)")
    return module


def run_tool(tool, *args, cwd):
    return subprocess.run([tool, *map(str, args)], cwd=cwd, capture_output=True, text=True,
                          check=False)


def run_module(*args, cwd):
    return subprocess.run([sys.executable, "-m", "zev", *map(str, args)], cwd=cwd,
                          env=binding_environment(), capture_output=True, text=True, check=False)


def differences(expected, actual, where=""):
    """Paths at which two JSON values differ, NaN equal to NaN."""
    if isinstance(expected, dict) and isinstance(actual, dict):
        found = [f"{where}.{k}: missing on one side" for k in expected.keys() ^ actual.keys()]
        for key in expected.keys() & actual.keys():
            found += differences(expected[key], actual[key], f"{where}.{key}")
        return found
    if isinstance(expected, list) and isinstance(actual, list) and len(expected) == len(actual):
        return [d for i, (e, a) in enumerate(zip(expected, actual))
                for d in differences(e, a, f"{where}[{i}]")]
    same = expected == actual or (isinstance(expected, float) and isinstance(actual, float)
                                  and math.isnan(expected) and math.isnan(actual))
    return [] if same else [f"{where}: expected {expected!r}, got {actual!r}"]
