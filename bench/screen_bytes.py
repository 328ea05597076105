#!/usr/bin/env python3
"""Bytes a terminal receives for one key, and the file chooser's memory,
beside dialog, whiptail and less in the same run.

  python3 bench/screen_bytes.py BUILD_DIR [--trace]

Each count is split into the text the key shows and the control sequences
around it (cursor moves, attributes, colours); --trace also prints the bytes
themselves, to see what curses sends for each step.

BUILD_DIR is a build with the test programs and the menu compiler (any
build type: bytes do not depend on it; memory is best read from a Release
build).  Needs: dialog, whiptail, less (apt-get install dialog whiptail less).
Not run by CI: a bench, not a test.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyrun import Pty  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Escape sequences (CSI with its parameters, character-set choice, any other
# two-byte one) and the control characters: everything that is not text.
CONTROL = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-~]|\x1b.|[\x00-\x1f\x7f]")


def described(data, trace):
    control = sum(len(m.group()) for m in CONTROL.finditer(data))
    text = f"{len(data)} (text {len(data) - control}, control {control})"
    return text + (f"\n{'':68}{data!r}" if trace else "")


def env_for(build, home):
    e = dict(os.environ)
    e.update(HOME=home, LANG="C.UTF-8", QVLIB=f"{build}/stage/lib/brenk",
             TESVAN=f"{build}/stage/lib/tesvan")
    return e


def one_key(argv, env, setup, key, rows=25, cols=80, cwd=None, term="xterm"):
    p = Pty(argv, rows, cols, env, cwd, term)
    try:
        p.settle()
        for k in setup:
            p.send(k)
            p.settle(0.15)
        return described(p.output_for(key), TRACE)
    finally:
        p.close()


def peak(argv, env, cwd=None):
    p = Pty(argv, 25, 80, env, cwd)
    try:
        p.settle(1.0)
        return p.peak_kib()
    finally:
        p.close()


def make_files(d, n):
    os.makedirs(d, exist_ok=True)
    for i in range(n):
        fd = os.open(os.path.join(d, f"file_{i:06d}"), os.O_CREAT | os.O_WRONLY, 0o644)
        os.close(fd)


TRACE = False


def main():
    global TRACE
    args = [a for a in sys.argv[1:] if a != "--trace"]
    TRACE = len(args) < len(sys.argv) - 1
    if len(args) != 1:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    progs = f"{build}/tests/programs"
    tmp = tempfile.mkdtemp(prefix="bench-bytes-")
    env = env_for(build, tmp)
    results = []
    try:
        # A 1,000-line list, the cursor on the last visible row, one Down;
        # and one Down after the first in a long file.  Under xterm (which
        # has a scroll region) and under ansi (which can only insert and
        # delete lines).
        visible = 16
        # The same texts as list_demo --varied: rows that differ as names do.
        menu_items = []
        for i in range(1, 1001):
            menu_items += [str(i), f"entry {i} " + chr(ord("a") + i % 26) * (5 + i % 31)]
        text = os.path.join(tmp, "long.txt")
        with open(text, "w") as f:
            for i in range(1, 5001):
                f.write(f"line {i}: " + "the quick brown fox jumps over the lazy dog "[: 10 + i % 35] + "\n")
        for term in ("xterm", "ansi"):
            what = f"list: Down at the bottom, 1000 items, {term}"
            results.append((what, "list_demo", one_key(
                [f"{progs}/list_demo", "--count", "1000", "--rows", str(visible), "--cols", "50",
                 "--width", "46", "--varied"], env, ["Down"] * (visible - 1), "Down", term=term)))
            for peer in ("dialog", "whiptail"):
                if shutil.which(peer):
                    results.append((what, peer, one_key(
                        [peer, "--menu", "Pick one", "22", "60", str(visible)] + menu_items, env,
                        ["Down"] * (visible - 1), "Down", term=term)))
            what = f"pager: one Down in a long file, {term}"
            results.append((what, "pager_demo", one_key(
                [f"{progs}/pager_demo", text, "--rows", "20"], env, ["Down"], "Down", term=term)))
            results.append((what, "less", one_key(["less", text], env, ["Down"], "Down", term=term)))

        # One move along an eight-item menu with descriptions, in colour
        # under xterm and ansi, and without colour.
        menu = os.path.join(tmp, "menu8.bin")
        subprocess.run([f"{build}/tools/menuc", os.path.join(HERE, "menu8.menu"), menu], check=True)
        descs = []
        for line in open(os.path.join(HERE, "menu8.menu")):
            if "|" in line:
                parts = [x.strip() for x in line.split("|")]
                descs += [parts[0], parts[4]]
        menu_demo = [f"{progs}/menu_demo", menu, os.path.join(tmp, "menu.log")]
        for term in ("xterm", "ansi"):
            what = f"menu: one move, 8 items, {term}"
            results.append((what, "menu_demo", one_key(menu_demo, env, ["Right"], "Right", term=term)))
            results.append((what, "menu_demo no colour", one_key(
                menu_demo, dict(env, QVNOCOLOR="1"), ["Right"], "Right", term=term)))
            for peer in ("dialog", "whiptail"):
                if shutil.which(peer):
                    results.append((what, peer, one_key(
                        [peer, "--menu", "Pick one", "20", "76", "8"] + descs, env, ["Down"], "Down",
                        term=term)))

        # The file chooser's memory at 100,000 entries, less that of an empty
        # directory, per entry.
        big, empty = os.path.join(tmp, "big"), os.path.join(tmp, "empty")
        make_files(big, 100000)
        os.makedirs(empty)
        for name, argv_of in (
            ("file_chooser_demo", lambda d: [f"{progs}/file_chooser_demo", "--start", d]),
            ("dialog --fselect", lambda d: ["dialog", "--fselect", d + "/", "20", "70"]),
        ):
            if name.startswith("dialog") and not shutil.which("dialog"):
                continue
            small, large = peak(argv_of(empty), env), peak(argv_of(big), env)
            results.append(("chooser: peak KiB, empty / 100,000", name, f"{small} / {large}"
                            f"  ({(large - small) * 1024 / 100000:.0f} bytes an entry)"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for what, who, value in results:
        print(f"{what:46} {who:20} {value}")


if __name__ == "__main__":
    main()
