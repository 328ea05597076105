#!/bin/sh
# Crash-safety run of the account update sequence (a benchmark, not a test):
# a helper updates one account in a loop, alternating between two versions
# of it, and is killed with SIGKILL at a random moment, RUNS times.  After
# each kill every store (/etc/passwd, /etc/group, the protected entry, the
# subsystem authorisations) must hold one of the two versions whole, and the
# integrity checker must find nothing.  A transition file a killed writer
# leaves behind holds its file's lock until it is ten minutes old; the run
# counts those and ages them so the next writer may take them over.
#
# Usage: bench/account_update_crash.sh BUILD_DIR [RUNS]
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [RUNS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
runs=${2:-1000}
src=$(cd "$(dirname "$0")/.." && pwd)
helper=$build/bench/account_update_bench
msgs=$build/stage/lib/tesvan/.autherror
work=$(mktemp -d /tmp/account-crash-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
sh "$src/tools/mkhost" --root "$root" --pfcmd "$build/platform/pfcmd" >/dev/null
PLATFORM_ROOT=$root
export PLATFORM_ROOT

echo "crashgrp:x:3100:" >>"$root/etc/group"
"$helper" "$msgs" create crash 3100 >/dev/null
stores="etc/passwd etc/group tcb/files/auth/c/crash tcb/files/subsys/auth"
for v in 0 1; do
    "$helper" "$msgs" write crash "$v"
    for s in $stores; do cp "$root/$s" "$work/$(echo "$s" | tr / _).$v"; done
done

random() { # random N: 0..N-1
    echo $(($(od -An -N2 -tu2 /dev/urandom) % $1))
}
age() { # age FILE: ten minutes and more old
    touch -d "@$(($(date +%s) - 660))" "$1"
}

damaged=0 left_new=0 left_temp=0 findings=0 passwd_b=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    "$helper" "$msgs" loop crash 2>"$work/loop.err" &
    pid=$!
    ms=$((20 + $(random 200)))
    sleep "$(printf '0.%03d' "$ms")"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -s "$work/loop.err" ] && ! grep -q Killed "$work/loop.err"; then
        echo "run $i: the helper failed before it was killed:" >&2
        cat "$work/loop.err" >&2
        exit 1
    fi
    for s in $stores; do
        base=$work/$(echo "$s" | tr / _)
        if ! cmp -s "$root/$s" "$base.0" && ! cmp -s "$root/$s" "$base.1"; then
            damaged=$((damaged + 1))
            echo "run $i: /$s holds neither version" >&2
            diff "$base.0" "$root/$s" >&2 || true
            cp "$base.0" "$root/$s"
        fi
    done
    ! cmp -s "$root/etc/passwd" "$work/etc_passwd.1" || passwd_b=$((passwd_b + 1))
    for f in "$root/etc/passwd.new" "$root/etc/group.new"; do
        if [ -e "$f" ]; then
            left_new=$((left_new + 1))
            age "$f"
        fi
    done
    for f in "$root"/tcb/files/auth/c/.crash.* "$root"/tcb/files/subsys/.auth.*; do
        if [ -e "$f" ]; then
            left_temp=$((left_temp + 1))
            rm -f "$f"
        fi
    done
    if ! "$root/tcb/bin/authck" -avn >"$work/authck.out" 2>&1; then
        findings=$((findings + 1))
        echo "run $i: authck found:" >&2
        cat "$work/authck.out" >&2
    fi
done
echo "runs=$runs damaged_stores=$damaged authck_findings=$findings transition_files_left=$left_new record_temp_files_left=$left_temp passwd_ended_on_second_version=$passwd_b"
[ "$damaged" -eq 0 ] && [ "$findings" -eq 0 ]
