#!/usr/bin/env bash
# The main menu beside `dialog --menu` with the same nine items, in one run:
# each is started in an 80 x 25 pseudo-terminal (tesvan.menu on a sample
# host), and the bench reports the time until its first screen is complete
# (the last byte before the output rests), the bytes of that screen, and
# the bytes written for one move to the next item.  Not a test; prints
# medians.
#   bench/menu_vs_dialog.sh [RUNS]        (BUILD_DIR=dir, default build-demo)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${BUILD_DIR:-build-demo}
command -v dialog >/dev/null || apt-get install -y dialog >/dev/null
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target tesvan.menu pfcmd defs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh tools/mkhost --root "$work/host" --pfcmd "$(pwd)/$build/platform/pfcmd" --home "/home/bench"

python3 - "$runs" "$work" "$(pwd)/$build" <<'PY'
import os, pty, select, statistics, sys, time

runs, work, build = int(sys.argv[1]), sys.argv[2], sys.argv[3]
root = work + "/host"
base = {"PATH": root + "/usr/bin:" + root + "/bin:" + os.environ["PATH"], "TERM": "xterm",
        "LANG": "C", "LINES": "25", "COLUMNS": "80"}
items = [("System", "Processes, users, status, network, configuration, date and shutdown"),
         ("Files", "List, view, copy, edit, move, print, compare and remove files"),
         ("Media", "Archives, formatting, duplication and dumps of removable media"),
         ("Dos", "List, copy, show and remove files of DOS volumes; format DOS floppies"),
         ("Filesystems", "Check, mount and unmount file systems; add file systems and drives"),
         ("Locale", "System and user locales, serial-line channel maps and the keyboard map"),
         ("Admin", "The administration programs: accounts, printers, backups, audit and jobs"),
         ("Applications", "Your own application menu, the shared ones, and editing them"),
         ("Quit", "Leave the main menu")]
menu = ([build + "/stage/bin/tesvan.menu"],
        dict(base, TESVAN=build + "/stage/lib/tesvan", PLATFORM_ROOT=root, HOME=root + "/home/bench"),
        b"QuenDrix", b"\x1bOC", b"Q")  # keys as xterm sends them in keypad mode
dialog_args = ["dialog", "--menu", "Main menu", "20", "78", str(len(items))]
for tag, text in items:
    dialog_args += [tag, text]
dialog = (dialog_args, dict(base, HOME=work), b"Leave the main menu", b"\x1bOB", b"\x1b")

REST = 0.4  # seconds without output: the screen is complete

def burst(fd, deadline_marker=None, t0=None):
    """Reads until the output rests; the bytes and the time of the last one."""
    data, last = b"", None
    while True:
        wait = 10 if (deadline_marker and deadline_marker not in data) else REST
        r, _, _ = select.select([fd], [], [], wait)
        if not r:
            if deadline_marker and deadline_marker not in data:
                raise SystemExit("no first screen")
            return data, last
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the program has ended
            chunk = b""
        if not chunk:
            if deadline_marker and deadline_marker not in data:
                raise SystemExit("no first screen: " + data.decode(errors="replace"))
            return data, last
        data += chunk
        last = time.perf_counter()

def one_run(argv, env, marker, move, leave):
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(env.get("HOME", "/"))
        os.execvpe(argv[0], argv, env)
    first, last = burst(fd, marker)
    up = last - t0
    os.write(fd, move)
    moved, _ = burst(fd)
    os.write(fd, leave)
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    return up, len(first), len(moved)

results = {}
for name, prog in (("tesvan.menu", menu), ("dialog --menu", dialog)):
    ups, firsts, moves = [], [], []
    for _ in range(runs):
        up, first, moved = one_run(*prog)
        ups.append(up); firsts.append(first); moves.append(moved)
    results[name] = (statistics.median(ups), statistics.median(firsts), statistics.median(moves))
print(f"{'program':<16} {'first screen ms':>16} {'bytes':>8} {'bytes/move':>11}   ({runs} runs, medians)")
for name, (up, first, moved) in results.items():
    print(f"{name:<16} {up * 1000:>16.1f} {first:>8.0f} {moved:>11.0f}")
PY
