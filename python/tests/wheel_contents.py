#!/usr/bin/env python3
"""A wheel's contents against the build that made it (used for the Windows cross build's wheel,
which this machine's Python cannot load).

    wheel_contents.py WHEEL LIBRARY PACKAGED_NAME PLATFORM VERSION

The wheel must hold every module of the package, py.typed, the built LIBRARY byte for byte under
zev/PACKAGED_NAME and no other library, a _version.py of VERSION, and metadata tagged
py3-none-PLATFORM. Exit status 0 when it does, else 1 with each difference.
"""

import sys
import zipfile
from pathlib import Path

SOURCE_PACKAGE = Path(__file__).resolve().parents[1] / "zev"
LIBRARY_SUFFIXES = (".so", ".dll", ".dylib", ".pyd")


def differences(wheel, library, packaged_name, platform, version):
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        found = []
        modules = {f"zev/{p.name}" for p in SOURCE_PACKAGE.glob("*.py")} | {"zev/py.typed"}
        found += [f"missing {name}" for name in sorted(modules - names)]
        packaged = f"zev/{packaged_name}"
        if packaged not in names:
            found.append(f"missing {packaged}")
        elif archive.read(packaged) != Path(library).read_bytes():
            found.append(f"{packaged} is not the library just built ({library})")
        others = [n for n in names if n != packaged
                  and any(s in Path(n).name for s in LIBRARY_SUFFIXES)]
        found += [f"another library in the wheel: {name}" for name in sorted(others)]
        if f'__version__ = "{version}"' not in archive.read("zev/_version.py").decode():
            found.append(f"zev/_version.py does not say {version}")
        tag = f"Tag: py3-none-{platform}"
        wheel_files = [n for n in names if n.endswith(".dist-info/WHEEL")]
        if not wheel_files or tag not in archive.read(wheel_files[0]).decode().splitlines():
            found.append(f"the WHEEL metadata lacks '{tag}'")
        if "Root-Is-Purelib: false" not in archive.read(wheel_files[0]).decode():
            found.append("the WHEEL metadata does not say the wheel is for one platform")
    return found


def main():
    found = differences(*sys.argv[1:6])
    for line in found:
        print(f"{sys.argv[1]}: {line}")
    if found:
        sys.exit(1)
    print(f"{Path(sys.argv[1]).name}: every module, py.typed and {sys.argv[3]} as built")


if __name__ == "__main__":
    main()
