#!/bin/sh
# Benchmark (not a test): on a generated host of ACCOUNTS accounts, one
# account's comment change and one account's creation by the account update
# sequence, beside shadow-utils' usermod and useradd (--prefix) on a copy of
# the same passwd and group files in the same run.  Each figure is the
# median of REPEAT runs of the whole command, start-up included; the
# sequence's own time (inside the process) is given beside it.  Needs root
# (useradd and usermod refuse --prefix otherwise).
#
# Usage: bench/account_update_vs_shadow.sh BUILD_DIR [ACCOUNTS] [REPEAT]
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [ACCOUNTS] [REPEAT]" >&2; exit 2; }
build=$(cd "$1" && pwd)
accounts=${2:-100000}
repeat=${3:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
helper=$build/bench/account_update_bench
msgs=$build/stage/lib/tesvan/.autherror
command -v usermod >/dev/null || { echo "usermod is missing (apt-get install -y passwd)" >&2; exit 2; }
work=$(mktemp -d /tmp/account-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root prefix=$work/shadow
sh "$src/tools/mkhost" --root "$root" --pfcmd "$build/platform/pfcmd" >/dev/null
PLATFORM_ROOT=$root
export PLATFORM_ROOT

# The accounts, each with its protected entry; the shadow side gets the same
# passwd and group files and a shadow entry for each account.
awk -v n="$accounts" 'BEGIN {
    for (i = 1; i <= n; i++)
        printf "user%d:x:%d:2001:User number %d:/home/user%d:/bin/sh\n", i, 100000 + i, i, i
}' >>"$root/etc/passwd"
awk -v n="$accounts" -v dir="$root/tcb/files/auth/u" 'BEGIN {
    for (i = 1; i <= n; i++) {
        f = dir "/user" i
        printf "[user%d]\nuid=%d\npassword=*\ntype=0x20\npw_changer=%d\n", i, 100000 + i, 100000 + i >f
        close(f)
    }
}'
mkdir -p "$prefix/etc"
cp "$root/etc/passwd" "$root/etc/group" "$prefix/etc/"
awk -F: '{ printf "%s:*:19000:0:99999:7:::\n", $1 }' "$prefix/etc/passwd" >"$prefix/etc/shadow"
awk -F: '{ printf "%s:!::%s\n", $1, $4 }' "$prefix/etc/group" >"$prefix/etc/gshadow"
chmod 0640 "$prefix/etc/shadow" "$prefix/etc/gshadow"

now_ns() { date +%s%N; }
# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# wall MS of one run of the command; the command's output goes to $work/out
wall() {
    t0=$(now_ns)
    "$@" >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000)) | awk '{ printf "%.2f\n", $1 / 1000 }'
}

target=user$((accounts / 2))
: >"$work/ours_update" >"$work/ours_update_in" >"$work/ours_create" >"$work/ours_create_in"
: >"$work/shadow_update" >"$work/shadow_create"
i=0
while [ "$i" -lt "$repeat" ]; do
    i=$((i + 1))
    wall "$helper" "$msgs" update "$target" >>"$work/ours_update"
    cat "$work/out" >>"$work/ours_update_in"
    wall usermod --prefix "$prefix" -c "Changed by the bench $i" "$target" >>"$work/shadow_update"
    wall "$helper" "$msgs" create "new$i" $((300000 + i)) >>"$work/ours_create"
    cat "$work/out" >>"$work/ours_create_in"
    wall useradd --prefix "$prefix" -u $((300000 + i)) -g 2001 -c "Made by the bench" -d "/home/new$i" \
        -s /bin/sh "new$i" >>"$work/shadow_create"
done
grep -q "^$target:x:[0-9]*:2001:Changed by the bench:" "$root/etc/passwd" || { echo "our update is not there" >&2; exit 1; }
grep -q "^$target:x:[0-9]*:2001:Changed by the bench $repeat:" "$prefix/etc/passwd" || { echo "usermod's is not there" >&2; exit 1; }

ou=$(median <"$work/ours_update") oui=$(median <"$work/ours_update_in") su=$(median <"$work/shadow_update")
oc=$(median <"$work/ours_create") oci=$(median <"$work/ours_create_in") sc=$(median <"$work/shadow_create")
echo "accounts=$accounts repeat=$repeat (medians, ms)"
echo "update (comment): ours $ou (sequence $oui), usermod $su, ratio $(echo "$ou $su" | awk '{ printf "%.2f", $1 / $2 }')"
echo "create:           ours $oc (sequence $oci), useradd $sc, ratio $(echo "$oc $sc" | awk '{ printf "%.2f", $1 / $2 }')"
