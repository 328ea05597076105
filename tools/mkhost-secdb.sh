# Part of mkhost (sourced): the sample host's security databases.  Root and
# the invoker hold every authorisation and kernel privilege 0-4, 6 and 7;
# the System Defaults carry the values the screens assume; File Control
# gives the builder's own ids, so no chown is ever needed.
# Uses: root uid gid login group sample_id

now=$(date +%s)
mkdir -p "$root/etc/auth/system" "$root/tcb/files/subsys" "$root/usr/lib/cron"
for c in a b c d e f g h i j k l m n o p q r s t u v w x y z; do
    mkdir -p "$root/tcb/files/auth/$c"
    chmod 0770 "$root/tcb/files/auth/$c"
done

# ---- the authorisation table; the invoker's group is an authorisation of
# its own name, so the programs that check their group's name admit it
auths="auth audit lp backup cron"
{
    bit=0
    for a in $auths; do
        echo "[$a]"
        echo "bit=$bit"
        [ "$a" = auth ] || echo "primary=yes"
        bit=$((bit + 1))
    done
    case $group in
    auth | audit | lp | backup | cron | mem | audittrail) ;;
    *[!a-z0-9_]* | ???????????????*) ;;
    *)
        printf '[%s]\nbit=5\nprimary=yes\n' "$group"
        auths="$auths $group"
        ;;
    esac
    printf '[mem]\nbit=6\n[audittrail]\nbit=7\n'
} >"$root/etc/auth/system/authorize"
auths="$auths mem audittrail"

# ---- who holds them
holders() { # holders USER: every authorisation
    echo "[$1]"
    for a in $auths; do echo "auth=$a"; done
}
{
    holders root
    [ "$uid" -eq 0 ] || holders "$login"
    printf '[sam]\ndefault=yes\n'
} >"$root/tcb/files/subsys/auth"

# ---- System Defaults: 14, 60 and 90 days; tries 5, terminal 10/2/40
cat >"$root/etc/auth/system/default" <<EOF_DEFAULT
[default]
nice=0
kernel_privs=0x10
min_change=1209600
max_pw_len=80
expire=5184000
lifetime=7776000
max_tries=5
tty_max_tries=10
tty_delay=2
tty_timeout=40
sys_length=10
EOF_DEFAULT

# ---- protected entries (no password set yet: "*" admits no one)
protected() { # protected NAME UID TYPE [OWNER] [PRIVS] [AUTHS]
    f="$root/tcb/files/auth/$(printf %.1s "$1")/$1"
    {
        echo "[$1]"
        echo "uid=$2"
        echo "password=*"
        [ -z "${4:-}" ] || echo "owner=$4"
        echo "type=$3"
        echo "pw_changer=$2"
        [ -z "${5:-}" ] || echo "kernel_privs=$5"
        [ -z "${6:-}" ] || echo "cmd_auths=$6"
        echo "last_change=$now"
        echo "locked=no"
    } >"$f"
}
# root's entry grants every authorisation of the table, "mem" (which moving
# a home needs) among them
protected root 0 0x1 root 0xdf 0xff
[ "$uid" -eq 0 ] || protected "$login" "$uid" 0x20 "" 0xdf
protected sam "$sample_id" 0x20

# ---- File Control
controlled() { # controlled PATH TYPE MODE
    printf '[%s]\nuid=%s\ngid=%s\nmode=%s\ntype=%s\n' "$1" "$uid" "$gid" "$3" "$2"
}
for f in cron.allow cron.deny at.allow at.deny .proto .proto.b; do
    [ -e "$root/usr/lib/cron/$f" ] || : >"$root/usr/lib/cron/$f"
    chmod 0644 "$root/usr/lib/cron/$f"
done
chmod 0644 "$root/etc/passwd" "$root/etc/group"
{
    for c in a b c d e f g h i j k l m n o p q r s t u v w x y z; do
        controlled "/tcb/files/auth/$c" d 0770
    done
    [ ! -e "$root/tcb/lib/useshell" ] || controlled /tcb/lib/useshell r 0755
    controlled /etc/passwd r 0644
    controlled /etc/group r 0644
    for f in cron.allow cron.deny at.allow at.deny .proto .proto.b; do
        controlled "/usr/lib/cron/$f" r 0644
    done
    controlled /etc/auth/system/files r 0644
} >"$root/etc/auth/system/files"
chmod 0644 "$root/etc/auth/system/files"

# ---- terminals and device assignments: the console and the first serial
# line are in use, the modem line has had too many bad logins
cat >"$root/etc/auth/system/ttys" <<EOF_TTYS
[console]
last_login_uid=0
last_login=$((now - 3600))
[tty01]
last_login_uid=$sample_id
last_login=$((now - 7200))
last_bad_uid=$sample_id
last_bad_login=$((now - 7300))
bad_logins=1
[tty1a]
bad_logins=10
max_tries=10
EOF_TTYS
cat >"$root/etc/auth/system/devassign" <<'EOF_DEVASSIGN'
[tty1a]
device=/dev/tty1a
device=/dev/tty1A
usage=0x3
[lp0]
device=/dev/lp0
usage=0x4
EOF_DEVASSIGN
chmod 0660 "$root/etc/auth/system/ttys" "$root/etc/auth/system/devassign"
