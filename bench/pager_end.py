#!/usr/bin/env python3
"""Opening a large text file in the pager and jumping to its end, beside
`less +G` on the same files in the same run.

  python3 bench/pager_end.py BUILD_DIR [BUILD_DIR ...]

Each BUILD_DIR is a Release build with the test programs (for a before and
after, give both).  Files of 1, 10 and 100 MB of ordinary lines, and 10 MB of
two-byte lines, are made in a temporary directory.  The time is from start
to the last line on the screen; the peak memory is the program's.  Needs
less.  Not run by CI: a bench, not a test.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyrun import Pty  # noqa: E402

WORDS = "the quick brown fox jumps over the lazy dog and runs far away home ".split()
LIMIT = 600.0


def make_file(path, size, short):
    with open(path, "w") as f:
        written, i = 0, 0
        while written < size:
            if short:
                line = "x\n"
            else:
                n = 3 + i % 11
                line = f"{i:8d} " + " ".join(WORDS[(i + k) % len(WORDS)] for k in range(n)) + "\n"
            f.write(line)
            written += len(line)
            i += 1
        f.write("THE END\n")


def time_to_end(p, jump):
    """Seconds from the program's start to its last line on the screen, and
    its peak memory; `jump` makes it go to the end."""
    try:
        jump(p)
        p.wait_for(b"THE END", LIMIT)
        return time.monotonic() - p.start, p.peak_kib()
    except TimeoutError:
        return None, p.peak_kib()
    finally:
        p.close()


def ours(build, path):
    env = dict(os.environ, HOME=tempfile.gettempdir(), QVLIB=f"{build}/stage/lib/brenk",
               TESVAN=f"{build}/stage/lib/tesvan")

    def jump(p):
        p.wait_for(b"pager demo ready", LIMIT)
        p.send("End")

    return time_to_end(Pty([f"{build}/tests/programs/pager_demo", path, "--rows", "20"], 25, 80, env), jump)


def less(path):
    return time_to_end(Pty(["less", "+G", path], 25, 80), lambda p: None)


def show(t, kib):
    return (f"{t:8.2f} s" if t is not None else f"  >{LIMIT:.0f} s") + f"  {kib / 1024:7.1f} MiB"


def main():
    builds = [os.path.abspath(b) for b in sys.argv[1:]]
    if not builds:
        sys.exit(__doc__)
    tmp = tempfile.mkdtemp(prefix="bench-pager-")
    try:
        cases = [("1 MB", 1 << 20, False), ("10 MB", 10 << 20, False), ("100 MB", 100 << 20, False),
                 ("10 MB of 2-byte lines", 10 << 20, True)]
        for name, size, short in cases:
            path = os.path.join(tmp, "text")
            make_file(path, size, short)
            print(f"{name:24} {'less +G':32} {show(*less(path))}")
            for b in builds:
                print(f"{'':24} {b:32} {show(*ours(b, path))}")
            os.remove(path)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
