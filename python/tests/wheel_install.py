#!/usr/bin/env python3
"""The wheel installed offline into a fresh virtual environment, then used from there.

    wheel_install.py WHEEL

In a temporary folder, away from the source tree and with none of ZEV_LIBRARY,
ZEV_PROJECT_LIBRARY and PYTHONPATH set: a virtual environment (with the system's site packages,
for pytest and pandas), the wheel installed into it by pip without an index, `import zev` taking
both libraries from inside the installed package, `python -m zev design` giving the CSV the
command gives (when ZEV_TOOL names it), and the package's test suite run on the installed
package. Exit status 0 when all pass.
"""

import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TESTS = Path(__file__).resolve().parent
EXAMPLE = TESTS.parents[1] / "examples" / "subdivision.json"


def run(command, **options):
    print("$", " ".join(map(str, command)), flush=True)
    return subprocess.run(list(map(str, command)), check=True, **options)


def main():
    wheel = Path(sys.argv[1]).resolve()
    folder = Path(tempfile.mkdtemp(prefix="zev-wheel-"))
    env = {k: v for k, v in os.environ.items()
           if k not in ("ZEV_LIBRARY", "ZEV_PROJECT_LIBRARY", "PYTHONPATH")}
    try:
        venv = folder / "venv"
        run([sys.executable, "-m", "venv", "--system-site-packages", venv])
        python = venv / ("Scripts" if os.name == "nt" else "bin") / "python"
        run([python, "-m", "pip", "install", "--quiet", "--no-index", "--no-deps",
             "--disable-pip-version-check", wheel], env=env, cwd=folder)

        where = run([python, "-c", "import json, zev; print(json.dumps([zev.__file__,"
                     " zev.default_library().path, zev.host_library().path, zev.__version__]))"],
                    env=env, cwd=folder, capture_output=True, text=True)
        package, library, host, version = json.loads(where.stdout)
        package_folder = Path(package).parent
        if not package_folder.is_relative_to(venv) or {Path(library).parent,
                                                       Path(host).parent} != {package_folder}:
            sys.exit(f"zev was imported from {package} with the libraries {library} and {host};"
                     f" all should be inside {venv}")
        print(f"zev {version} from {package_folder}, libraries {Path(library).name} and"
              f" {Path(host).name}")

        run([python, "-m", "zev", "design", EXAMPLE, "--csv", folder / "binding.csv"],
            env=env, cwd=folder, stdout=subprocess.DEVNULL)
        tool = env.get("ZEV_TOOL")
        if tool:
            run([tool, "design", EXAMPLE, "--csv", folder / "tool.csv"], env=env, cwd=folder,
                stdout=subprocess.DEVNULL)
            if not filecmp.cmp(folder / "binding.csv", folder / "tool.csv", shallow=False):
                sys.exit("python -m zev design --csv differs from zev design --csv")

        run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", TESTS],
            env=dict(env, ZEV_TEST_INSTALLED="1"), cwd=folder)
    except subprocess.CalledProcessError as error:
        sys.exit(f"failed ({error.returncode}): {' '.join(map(str, error.cmd))}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
