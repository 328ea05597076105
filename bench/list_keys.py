#!/usr/bin/env python3
"""The selection list's cost for a key, at 1,000 and at 1,000,000 items.

  python3 bench/list_keys.py BUILD_DIR [BUILD_DIR ...]

Each BUILD_DIR is a Release build with the test programs.  Sends 300 Down
keys and Return to tests/programs/list_demo at once, waits until it reports
the item chosen, and gives the mean time a key.  Not run by CI: a bench, not a test.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyrun import Pty, key_bytes  # noqa: E402

KEYS = 300


def per_key(build, count):
    env = dict(os.environ, HOME=tempfile.gettempdir(), QVLIB=f"{build}/stage/lib/brenk",
               TESVAN=f"{build}/stage/lib/tesvan")
    p = Pty([f"{build}/tests/programs/list_demo", "--count", str(count), "--rows", "16", "--cols", "50",
             "--width", "46"], 25, 80, env)
    try:
        p.wait_for(b"list demo ready", 120)
        p.settle(0.3)
        t0 = time.monotonic()
        p.send(key_bytes("Down", "xterm") * KEYS + b"\r")
        p.wait_for(f"chosen {KEYS}".encode(), 600)
        return (time.monotonic() - t0) / KEYS * 1000
    finally:
        p.close()


def main():
    builds = [os.path.abspath(b) for b in sys.argv[1:]]
    if not builds:
        sys.exit(__doc__)
    for b in builds:
        small, large = per_key(b, 1000), per_key(b, 1000000)
        print(f"{b:32} 1,000 items {small:6.3f} ms a key   1,000,000 items {large:6.3f} ms a key")


if __name__ == "__main__":
    main()
