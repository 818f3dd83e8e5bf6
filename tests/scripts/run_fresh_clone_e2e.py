#!/usr/bin/env python3
"""scripts/run on a fresh clone: the files of this tree (tracked, and new ones not yet added, as
they are now) in a folder of their own, built by scripts/run alone (with the machine's shared
compiler cache). The services it built then serve the seeded videos and news covers that the
content lists name.

Usage: run_fresh_clone_e2e.py SOURCE_FOLDER
       run_fresh_clone_e2e.py --in-place CLONE
--in-place: the folder is itself a fresh clone with nothing built (CI's): scripts/run builds into
its own build/, which the suite's build then goes on from, rather than into a copy.
"""
import json
import os
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request


def clone_files(source, clone):
    def listed(*flags):
        out = subprocess.run(["git", "-c", "core.quotepath=off", "ls-files", *flags], cwd=source,
                             check=True, capture_output=True, text=True).stdout
        return set(line for line in out.split("\n") if line)

    files = sorted(listed("--cached", "--others", "--exclude-standard") - listed("--deleted"))
    listing = os.path.join(os.path.dirname(clone), "files")
    with open(listing, "w") as out:
        out.write("\n".join(files) + "\n")
    os.makedirs(clone)
    packed = subprocess.Popen(["tar", "-C", source, "-cf", "-", "-T", listing], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-C", clone, "-xf", "-"], stdin=packed.stdout, check=True)
    if packed.wait() != 0:
        sys.exit("cannot copy the tree")


def fetch(url, ca=None):
    context = ssl.create_default_context(cafile=ca) if url.startswith("https:") else None
    with urllib.request.urlopen(url, context=context, timeout=30) as reply:
        return reply.status, reply.read()


def main():
    in_place = sys.argv[1] == "--in-place"
    source = os.path.abspath(sys.argv[2] if in_place else sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        if in_place:
            clone = source
            if os.path.exists(os.path.join(clone, "build")):
                sys.exit("%s/build already exists: --in-place wants a clone with nothing built" % clone)
            env = dict(os.environ, KESTREL_BUILD_DIR=os.path.join(clone, "build"))
        else:
            clone = os.path.join(work, "clone")
            clone_files(source, clone)
            env = dict(os.environ, KESTREL_BUILD_DIR=os.path.join(clone, "build"),
                       KESTREL_JOBS=os.environ.get("KESTREL_JOBS", "2"))
        # The run's last arguments go to the program: one it does not know makes it print its
        # usage and end, once it is built.
        run = subprocess.run(["bash", os.path.join(clone, "scripts/run"), "--not-an-option"], env=env,
                             capture_output=True, text=True)
        if run.returncode != 2 or "usage: kestrel" not in run.stderr:
            sys.exit("scripts/run did not build and start the program (status %d):\n%s" %
                     (run.returncode, run.stderr[-4000:]))

        data = os.path.join(work, "services")
        services = subprocess.Popen([os.path.join(clone, "build/apps/kestrel-services"), "--data", data],
                                    stdout=subprocess.DEVNULL)
        try:
            addresses_file = os.path.join(data, "addresses.json")
            deadline = time.monotonic() + 60
            while not os.path.exists(addresses_file):
                if time.monotonic() > deadline or services.poll() is not None:
                    sys.exit("kestrel-services did not start")
                time.sleep(0.1)
            time.sleep(0.2)
            with open(addresses_file) as f:
                addresses = json.load(f)
            ca = os.path.join(data, "tls/ca.pem")
            # The video column the discover tab shows: its first clip and its cover.
            status, body = fetch(addresses["cms"] +
                                 "api.php?op=tvq_app_api&callback=getTvqAppArticleList&eventId=961&start=0&count=1", ca)
            item = json.loads(body)["data"][0]
            for key, signature in (("url", None), ("litPic", b"\x89PNG")):
                status, body = fetch(item[key])
                if status != 200 or not body or (signature and not body.startswith(signature)):
                    sys.exit("%s %s answered %d (%d bytes)" % (key, item[key], status, len(body)))
        finally:
            services.send_signal(signal.SIGTERM)
            services.wait(timeout=30)
    print("scripts/run built what the run needs: the seeded video and cover are served")


if __name__ == "__main__":
    main()
