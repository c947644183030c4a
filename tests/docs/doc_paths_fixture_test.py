#!/usr/bin/env python3
"""The path check on a small tree: it reports every missing path and link a page names, and leaves
build outputs, install places and web addresses alone."""

import os
import subprocess
import sys
import tempfile

checker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-doc-paths.py")

README = """# Fixture

![picture](docs/shot.png) and [the manual](docs/manual.md#the-controls), [gone](docs/gone.md),
[a wrong heading](docs/manual.md#no-such-heading), [here](#fixture), [web](https://example.org/a.md).

Run `bash tools/run.sh`, then `bash tools/missing.sh`; see `tools/*.sh` and `tools/*.py`.
Outputs: `build/release/Thing.vst3`, `~/.vst3/Thing.vst3`, `/usr/lib/lv2`, `<build>/layers/`,
`$HOME/.lv2`, `dist/Thing.tar.gz`. Stale: `format/Header.h`.

```sh
cmake -DTOOLCHAIN=cmake/toolchain.cmake -DOTHER=cmake/gone.cmake
"$root/tools/run.sh" build/release/tools/x
```
"""

MANUAL = """# Manual

## The `controls`

Back to [the start](../README.md#fixture) and [the tools](../tools/), not [this](../tools/nothing/).

```
## not a heading
```
"""

EXPECTED = {
    "README.md:3: the link to 'docs/gone.md' leads to no file of the repository",
    "README.md:4: the link to 'docs/manual.md#no-such-heading' names no heading of that page",
    "README.md:6: 'tools/missing.sh' is no path of the repository (paths are written from its root)",
    "README.md:6: 'tools/*.py' is no path of the repository (paths are written from its root)",
    "README.md:8: 'format/Header.h' is no path of the repository (paths are written from its root)",
    "README.md:11: 'cmake/gone.cmake' is no path of the repository (paths are written from its root)",
    "docs/manual.md:5: the link to '../tools/nothing/' leads to no file of the repository",
}


def write(root, name, text):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def run(root):
    result = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
    return result.returncode, [line for line in result.stdout.splitlines() if ":" in line and "'" in line]


with tempfile.TemporaryDirectory() as root:
    # No git here: the top-level names are the folders on disk, build/ and dist/ left out.
    write(root, "README.md", README)
    write(root, "docs/manual.md", MANUAL)
    write(root, "docs/shot.png", "")
    write(root, "tools/run.sh", "")
    write(root, "cmake/toolchain.cmake", "")
    write(root, "build/release/Thing.vst3", "")
    write(root, "dist/notes.md", "[nothing](nowhere.md)\n")
    status, reported = run(root)
    failures = []
    if status != 1:
        failures.append(f"exit status {status}, expected 1")
    for missing in sorted(EXPECTED - set(reported)):
        failures.append(f"not reported: {missing}")
    for extra in sorted(set(reported) - EXPECTED):
        failures.append(f"reported wrongly: {extra}")

    for name, text in (("README.md", "# Fixture\n\n`tools/run.sh` and [m](docs/manual.md#manual)\n"),
                       ("docs/manual.md", "# Manual\n")):
        write(root, name, text)
    status, reported = run(root)
    if status != 0 or reported:
        failures.append(f"a clean tree fails ({status}): {reported}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
