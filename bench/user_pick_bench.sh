#!/usr/bin/env bash
# Time from the chooser key to the first screen of the user pick list, on
# hosts of 1,000, 10,000 and 100,000 accounts: the pick-list demo runs in a
# pseudo-terminal over a host root of that size, and the clock runs from the
# key that opens the list until its first page of names is on the screen.
# The account index is built at start-up, where the framework looks up the
# invoking user, so the start-up time (to the menu) is shown beside the
# first and a second opening.  Not a test; prints medians.
#   bench/user_pick_bench.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build-bench-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESVAN_SANITIZE=OFF -DTESVAN_TESTS=ON >/dev/null
cmake --build "$build" --target pick_demo defs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/defs"
cp "$build"/stage/lib/tesvan/{libstrs,help_menu,syslibstrs} "$build"/tests/shlib-defs/.[a-z]* "$work/defs/"

python3 - "$runs" "$work" "$PWD/$build/tests/programs/pick_demo" <<'PY'
import os, pty, select, statistics, sys, time

runs, work, program = int(sys.argv[1]), sys.argv[2], sys.argv[3]

def make_host(accounts):
    root = f"{work}/host{accounts}"
    os.makedirs(root + "/etc", exist_ok=True)
    with open(root + "/etc/passwd", "w") as f:
        f.write("root:x:0:0:root:/root:/bin/sh\n")
        for i in range(1, accounts):
            f.write(f"user{i}:x:{100000 + i}:100:User number {i}:/home/user{i}:/bin/sh\n")
    with open(root + "/etc/group", "w") as f:
        f.write("root:x:0:\nusers:x:100:\n")
    return root

def read_until(fd, marker, seen=b""):
    while marker not in seen:
        r, _, _ = select.select([fd], [], [], 30)
        try:
            chunk = os.read(fd, 65536) if r else b""
        except OSError:
            chunk = b""
        if not chunk:
            raise SystemExit(f"no {marker!r} from the demo; it showed: {seen[-300:]!r}")
        seen += chunk
    return seen

def one_run(root):
    env = {"PATH": os.environ["PATH"], "TERM": "xterm", "LANG": "C", "HOME": work,
           "LINES": "25", "COLUMNS": "80", "TESVAN": work + "/defs", "QVLIB": "",
           "PLATFORM_ROOT": root}
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execve(program, [program], env)
    read_until(fd, b"Quit")
    times = [time.perf_counter() - t0]
    for _ in range(2):
        t0 = time.perf_counter()
        os.write(fd, b"U")
        # root and user1 to user9 fill the first page of the pop-up
        read_until(fd, b"user9")
        times.append(time.perf_counter() - t0)
        # Return closes the list; keys are read in order, so the next "U"
        # opens it afresh.
        os.write(fd, b"\r")
    os.write(fd, b"Q")
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    os.close(fd)
    return times

print(f"{runs} runs each, medians in milliseconds: start to the menu, key to the first page")
print(f"{'accounts':>9} {'start-up':>9} {'first opening':>14} {'next opening':>13}")
for accounts in (1000, 10000, 100000):
    root = make_host(accounts)
    runs_times = [one_run(root) for _ in range(runs)]
    medians = [statistics.median(t[i] for t in runs_times) * 1000 for i in range(3)]
    print(f"{accounts:>9} {medians[0]:9.1f} {medians[1]:14.1f} {medians[2]:13.1f}")
PY
