#!/usr/bin/env python3
"""Every command in scripts/ (a file without an extension, as the README and the architecture name
them) runs as written: it can be executed and says which interpreter runs it. A clone takes the
files' modes from the repository, so a command committed without its execute bit fails here
before it fails its reader."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    scripts = os.path.join(ROOT, "scripts")
    faults = []
    for name in sorted(os.listdir(scripts)):
        path = os.path.join(scripts, name)
        if "." in name or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            if f.read(2) != b"#!":
                faults.append("scripts/%s does not name its interpreter (#!)" % name)
        if not os.access(path, os.X_OK):
            faults.append("scripts/%s cannot be executed (chmod +x, and commit its mode)" % name)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
