#!/usr/bin/env bash
# Start-up time and peak memory of a framework menu program beside
# `dialog --menu` with the same eight items and a bare curses program, in one
# run, each started in a pseudo-terminal until its first screen is up (its
# peak resident memory is read then) and then ended with Return.  The framework is built twice, in Release: with
# the C++ runtime linked dynamically and statically, so the choice of how to
# link it rests on a measurement.  Not a test; prints medians and ratios.
#   bench/startup_vs_dialog.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-40}
command -v dialog >/dev/null || apt-get install -y dialog >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() { # dir static-runtime
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESVAN_SANITIZE=OFF \
        -DTESVAN_STATIC_CXX_RUNTIME="$2" >/dev/null
    cmake --build "$1" --target menu_demo menuc defs >/dev/null
}
build build-bench-dynamic OFF
build build-bench-static ON
build-bench-dynamic/tools/menuc bench/startup_menu.menu "$work/menu.bin"

cat > "$work/bare.c" <<'C'
#include <curses.h>
int main(void) {
    const char *items[] = {"Leave", "Files", "Process", "Mounts", "Media", "Locale", "Users", "Quit"};
    initscr(); cbreak(); noecho(); keypad(stdscr, TRUE);
    for (int i = 0; i < 8; ++i) mvaddstr(i + 1, 2, items[i]);
    refresh(); getch(); endwin();
    return 0;
}
C
cc -O2 "$work/bare.c" -o "$work/bare" $(pkg-config --cflags --libs ncursesw)

python3 - "$runs" "$work" <<'PY'
import os, pty, select, statistics, sys, time

runs, work = int(sys.argv[1]), sys.argv[2]
env = {"PATH": os.environ["PATH"], "TERM": "xterm", "LANG": "C", "HOME": work,
       "LINES": "25", "COLUMNS": "80"}
items = ["Leave", "Leave the bench menu", "Files", "Files and directories", "Process", "Processes",
         "Mounts", "File systems and mounting", "Media", "Media and tape", "Locale",
         "Locale and keyboard", "Users", "User accounts", "Quit", "Quit"]

def framework(build):
    e = dict(env, QVLIB=os.path.abspath(build + "/stage/lib/brenk"))
    return [build + "/tests/programs/menu_demo", work + "/menu.bin", work + "/menu.log"], e

programs = {
    "bare curses": ([work + "/bare"], env),
    "dialog --menu": (["dialog", "--menu", "Bench", "20", "60", "8"] + items, env),
    "framework, dynamic C++ runtime": framework("build-bench-dynamic"),
    "framework, static C++ runtime": framework("build-bench-static"),
}
marker = b"Quit"  # the last item: the first screen is up

def one_run(argv, e):
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, e)
    seen, up = b"", None
    while up is None:
        r, _, _ = select.select([fd], [], [], 10)
        if not r:
            raise SystemExit("no first screen from " + argv[0])
        seen += os.read(fd, 65536)
        if marker in seen:
            up = time.perf_counter() - t0
    # The peak of the program's own image (the count starts anew at exec).
    with open(f"/proc/{pid}/status") as st:
        peak = next(int(l.split()[1]) for l in st if l.startswith("VmHWM:"))
    os.write(fd, b"\r")
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    os.close(fd)
    return up, peak

results = {name: ([], []) for name in programs}
for _ in range(runs):  # interleaved, so a busy moment hits every program alike
    for name, (argv, e) in programs.items():
        up, rss = one_run(argv, e)
        results[name][0].append(up)
        results[name][1].append(rss)

base_t = statistics.median(results["bare curses"][0])
base_m = statistics.median(results["bare curses"][1])
dlg_t = statistics.median(results["dialog --menu"][0])
dlg_m = statistics.median(results["dialog --menu"][1])
print(f"{runs} runs each, medians; ratios to the bare curses program and to dialog")
print(f"{'program':34} {'start ms':>9} {'x bare':>7} {'x dialog':>9} {'peak KiB':>9} {'x bare':>7} {'x dialog':>9}")
for name, (ts, ms) in results.items():
    t, m = statistics.median(ts), statistics.median(ms)
    print(f"{name:34} {t*1000:9.2f} {t/base_t:7.2f} {t/dlg_t:9.2f} {m:9.0f} {m/base_m:7.2f} {m/dlg_m:9.2f}")
PY
