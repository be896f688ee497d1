"""Shared fixtures: the library under test and the source tree's paths.

The library is the one ZEV_LIBRARY names (CTest sets it to the library just built), else the
binding's own search.
"""

import sys
from pathlib import Path

import pytest

SOURCE_ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_ROOT / "python"))

import zev  # noqa: E402


@pytest.fixture(scope="session")
def lib():
    return zev.default_library()
