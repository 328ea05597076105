# Part of mkhost (sourced): the sample host's audit files.  Auditing starts
# off (no device state yet) and is not started at boot (no "au:" line).  The
# parameter file and its default name two collection directories; two
# session logs name their collection files: session 1 has ended, session 2
# has not, so while auditing runs its end shows as "now".
# Uses: root pfcmd uid gid now

audit=$root/tcb/files/audit
mkdir -p "$audit" "$root/tcb/files/auditrparms" "$root/tcb/audit/col1" "$root/tcb/audit/col2"
chmod 0770 "$audit" "$root/tcb/files/auditrparms" "$root/tcb/audit/col1" "$root/tcb/audit/col2"

# parameters 12..28 and 56 (16 in 1024..4096; 24 at least 50000), flag bit
# 0, event classes B, C and P (C needs B and P), word 60 set: a session runs
# when the daemon does
invoker_id=
if [ "$uid" -ne 0 ] && [ "$uid" -lt 65536 ]; then invoker_id=uid=$uid; fi
# shellcheck disable=SC2086
parms() { # parms HOST-PATH
    PLATFORM_ROOT=$root "$pfcmd" fixture-parms "$1" w4=1 mask=0x0001000c w12=100 w16=2048 w20=30 \
        w24=100000 w28=10 w56=5 w60=1 uid=0 $invoker_id gid=0 \
        dir=/tcb/audit/col1/ dir=/tcb/audit/col2/
}
parms /tcb/files/audit/audit_parms
parms /tcb/files/audit/parms.dflt

day=86400
for n in 1 2; do
    for f in "$root/tcb/audit/col1/s$n.a" "$root/tcb/audit/col1/s$n.b"; do
        printf 'collection file of session %s\n' "$n" >"$f"
    done
done
PLATFORM_ROOT=$root "$pfcmd" fixture-caflog /tcb/files/audit/CAFLOG.00001 session=1 \
    start=$((now - 2 * day)) end=$((now - day)) first=120 second=4 \
    file=/tcb/audit/col1/s1.a file=/tcb/audit/col1/s1.b
PLATFORM_ROOT=$root "$pfcmd" fixture-caflog /tcb/files/audit/CAFLOG.00002 session=2 \
    start=$((now - day / 2)) end=0 first=35 second=1 \
    file=/tcb/audit/col1/s2.a file=/tcb/audit/col1/s2.b
