"""The wheel's tag: the package carries a compiled library, so the wheel is for one platform
(any Python 3, no extension module): py3-none-linux_x86_64 here, or the platform named by
ZEV_WHEEL_PLATFORM (win_amd64 for the DLL of the Windows cross build)."""

import os

from setuptools import Distribution, setup
from wheel.bdist_wheel import bdist_wheel


class LibraryDistribution(Distribution):
    """A distribution whose package holds a compiled library: its files go to platlib."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", os.environ.get("ZEV_WHEEL_PLATFORM") or platform


setup(distclass=LibraryDistribution, cmdclass={"bdist_wheel": PlatformWheel})
