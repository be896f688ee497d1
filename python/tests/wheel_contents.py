#!/usr/bin/env python3
"""A wheel's contents against the build that made it.

    wheel_contents.py WHEEL PLATFORM VERSION LIBRARY=NAME [LIBRARY=NAME ...]

The wheel must hold every module of the package, py.typed, each built LIBRARY byte for byte
under zev/NAME and no other library (the Windows wheel: zev.dll alone), a _version.py of
VERSION, and metadata tagged py3-none-PLATFORM. Exit status 0 when it does, else 1 with each
difference.
"""

import sys
import zipfile
from pathlib import Path

SOURCE_PACKAGE = Path(__file__).resolve().parents[1] / "zev"
LIBRARY_SUFFIXES = (".so", ".dll", ".dylib", ".pyd")


def differences(wheel, platform, version, libraries):
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        found = []
        modules = {f"zev/{p.name}" for p in SOURCE_PACKAGE.glob("*.py")} | {"zev/py.typed"}
        found += [f"missing {name}" for name in sorted(modules - names)]
        packaged = {f"zev/{name}": built for built, name in libraries}
        for inside, built in packaged.items():
            if inside not in names:
                found.append(f"missing {inside}")
            elif archive.read(inside) != Path(built).read_bytes():
                found.append(f"{inside} is not the library just built ({built})")
        others = [n for n in names if n not in packaged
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
    wheel, platform, version, *pairs = sys.argv[1:]
    libraries = [pair.rsplit("=", 1) for pair in pairs]
    found = differences(wheel, platform, version, libraries)
    for line in found:
        print(f"{wheel}: {line}")
    if found:
        sys.exit(1)
    print(f"{Path(wheel).name}: every module, py.typed and "
          + ", ".join(name for _, name in libraries) + " as built")


if __name__ == "__main__":
    main()
