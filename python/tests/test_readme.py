"""The examples of the binding's README run as shown."""

import re
import subprocess
import sys

from conftest import SOURCE_ROOT, binding_environment


def readme_python_blocks():
    text = (SOURCE_ROOT / "python" / "README.md").read_text()
    return re.findall(r"^```python\n(.*?)^```", text, re.S | re.M)


def test_readme_example_runs(lib, tmp_path):
    blocks = readme_python_blocks()
    assert blocks, "python/README.md shows no example"
    # Run where the example's relative paths resolve, without writing into the source tree.
    (tmp_path / "examples").symlink_to(SOURCE_ROOT / "examples")
    script = tmp_path / "design.py"
    script.write_text("\n".join(blocks))
    env = binding_environment(ZEV_LIBRARY=lib.path)
    run = subprocess.run([sys.executable, str(script)], cwd=tmp_path, env=env,
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    assert (tmp_path / "subdivision-results.json").exists()
