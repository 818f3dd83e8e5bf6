#!/usr/bin/env python3
"""scripts/check-floors against small trees: a tree that keeps the floors passes, and each rule
fails on one planted include. Usage: check_floors_test.py REPOSITORY"""
import os
import subprocess
import sys
import tempfile

# A tree that keeps every rule: a screen of one subsystem, its own subsystem's other screen,
# another subsystem's shared views, the kit, and the composition root over them all.
CLEAN = {
    "kestrel/core/common/a.h": [],
    "kestrel/uikit/navigation/route_targets.h": ["kestrel/core/common/a.h"],
    "kestrel/media/data/clips.h": ["kestrel/core/common/a.h"],
    "kestrel/media/views/bubble.h": ["kestrel/media/data/clips.h", "kestrel/uikit/navigation/route_targets.h"],
    "kestrel/media/player/player.h": ["kestrel/media/views/bubble.h"],
    "kestrel/community/detail/post.h": ["kestrel/media/views/bubble.h", "kestrel/community/views/cell.h"],
    "kestrel/community/views/cell.h": ["kestrel/media/views/bubble.h"],
    "kestrel/community/home/home.cpp": ["kestrel/community/detail/post.h"],
    "kestrel/app/app.cpp": ["kestrel/community/home/home.cpp", "kestrel/media/player/player.h"],
    "platform/base/x.h": [],
    "services/s.cpp": ["platform/base/x.h"],
    "apps/kestrel/main.cpp": ["kestrel/app/app.cpp"],
}

# One planted include per rule: (file, include, what the failure names).
PLANTED = [
    ("kestrel/community/home/home.cpp", "kestrel/media/player/player.h", "another subsystem's screens"),
    ("kestrel/media/views/bubble.h", "kestrel/media/player/player.h", "(shared) may not include"),
    ("kestrel/uikit/navigation/route_targets.h", "kestrel/media/data/clips.h", "(uikit) may not include"),
    ("kestrel/community/detail/post.h", "kestrel/app/app.cpp", "(app)"),
    ("services/s.cpp", "kestrel/app/app.cpp", "include kestrel/app"),
    ("kestrel/core/common/a.h", "platform/base/x.h", None),  # allowed: core stands on platform
    ("kestrel/community/views/cell.h", "kestrel/community/detail/post.h", "include each other"),
    # The same includes in the other forms the compiler reads: angled, relative, spaced.
    ("kestrel/community/home/home.cpp", "<kestrel/media/player/player.h>", "another subsystem's screens"),
    ("kestrel/community/home/home.cpp", '"../../media/player/player.h"', "another subsystem's screens"),
    ("kestrel/media/views/bubble.h", '"../player/player.h"', "(shared) may not include"),
    ("services/s.cpp", '"../kestrel/app/app.cpp"', "include kestrel/app"),
    ("kestrel/uikit/navigation/route_targets.h", "#  include <kestrel/media/data/clips.h>", "(uikit) may not include"),
    ("kestrel/media/player/player.h", '"bubble.h"', None),  # beside it: its own folder, nothing above
]


def write_tree(root, tree):
    for path, includes in tree.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write("".join(include_line(included) + "\n" for included in includes))


def include_line(included):
    """An include as written: a bare path is quoted, a quoted or angled one kept, a whole line
    ("#  include ...") kept as it is."""
    if included.startswith("#"):
        return included
    return f"#include {included}" if included[0] in "<\"" else f'#include "{included}"'


def run(script, tree):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, tree)
        done = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        return done.returncode, done.stderr


def main():
    script = os.path.join(sys.argv[1], "scripts", "check-floors")
    failures = []
    code, errors = run(script, CLEAN)
    if code != 0:
        failures.append(f"the clean tree fails:\n{errors}")
    for path, included, named in PLANTED:
        tree = {key: list(value) for key, value in CLEAN.items()}
        tree[path].append(included)
        code, errors = run(script, tree)
        if named is None and code != 0:
            failures.append(f"{path} -> {included} is allowed but fails:\n{errors}")
        if named is not None and (code == 0 or named not in errors):
            failures.append(f"{path} -> {included} should fail naming {named!r}; got {code}:\n{errors}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
