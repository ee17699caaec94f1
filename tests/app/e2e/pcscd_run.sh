# shellcheck shell=bash disable=SC2154  # $out and $emulator are the caller's
# Sourced by the PC/SC end-to-end runs and benchmark: a real pcscd with vsmartcard's virtual
# readers, and emulated cards for them. Must run in a mount namespace of its own (unshare -m):
# pcscd and its clients meet at the fixed path /run/pcscd/pcscd.comm, which a tmpfs mounted
# here keeps apart from the machine's own pcscd and from other runs.
# Needs: fail(), $out and $emulator (larkspur-emulator) from the caller, and a pids array its
# cleanup kills.
# Defines: pcsc_skip_reason, isolate_pcscd, pick_vpcd_ports, start_pcscd, stop_pcscd, start_card,
# card_command.

vpcd_driver=/usr/lib/pcsc/drivers/serial/libifdvpcd.so

# Why this machine cannot run pcscd with a virtual reader; empty when it can.
pcsc_skip_reason() {
    command -v pcscd >/dev/null || { echo "pcscd is not installed"; return; }
    [[ -e $vpcd_driver ]] || { echo "vsmartcard-vpcd is not installed"; return; }
    unshare -m true 2>/dev/null || echo "unshare -m is not permitted here (needs root)"
}

# /run/pcscd on a tmpfs of this namespace alone.
isolate_pcscd() {
    mount --make-rprivate /
    [[ -d /run/pcscd ]] || mkdir -p /run/pcscd
    mount -t tmpfs -o mode=755 tmpfs /run/pcscd
}

# Whether nothing listens on local TCP port $1.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Sets vpcd_base to the first of four free ports: vpcd listens on its port and the next, one
# per slot, and a run has two readers.
pick_vpcd_ports() {
    local base offset
    for _ in $(seq 50); do
        base=$((20000 + RANDOM % 40000))
        for offset in 0 1 2 3; do
            port_free $((base + offset)) || continue 2
        done
        vpcd_base=$base
        return 0
    done
    fail "no four free TCP ports for vpcd"
}

# Starts pcscd with two virtual readers, "Larkspur Desk" on $vpcd_base and "Larkspur Door" on
# $vpcd_base + 2 (each shows two slots, "… 00 00" and "… 00 01"), and waits for its socket.
# vpcd keeps its slots in the driver's own memory, so two readers of one loaded driver share
# them: the second reader loads a copy of it.
pcscd_pid=
start_pcscd() {
    mkdir -p "$out/reader.conf.d"
    cp "$vpcd_driver" "$out/libifdvpcd-door.so"
    local name port driver
    for name in Desk Door; do
        port=$vpcd_base driver=$vpcd_driver
        [[ $name == Door ]] && port=$((vpcd_base + 2)) driver=$out/libifdvpcd-door.so
        cat >"$out/reader.conf.d/vpcd-$name" <<CONF
FRIENDLYNAME "Larkspur $name"
DEVICENAME   /dev/null:$port
LIBPATH      $driver
CHANNELID    $port
CONF
    done
    pcscd -f -d -c "$out/reader.conf.d" >>"$out/pcscd.log" 2>&1 &
    pcscd_pid=$!
    pids+=("$pcscd_pid")
    wait_for 100 test -S /run/pcscd/pcscd.comm || fail "pcscd did not start"
}
stop_pcscd() {
    kill "$pcscd_pid"
    wait "$pcscd_pid" 2>/dev/null || true
}

# Starts the emulator's card for the Desk (port $vpcd_base) or Door reader as card $1, with no
# card at the reader until told; `card_command $1 WORDS` tells it. Its log is $out/card-$1.log.
declare -A card_inputs
start_card() {
    local name=$1 port=$2
    mkfifo "$out/card-$name.in"
    "$emulator" --pcsc --port "$port" <"$out/card-$name.in" >"$out/card-$name.log" 2>&1 &
    pids+=($!)
    local input
    exec {input}>"$out/card-$name.in"
    card_inputs[$name]=$input
    wait_for 50 grep -q '^vpcd: ' "$out/card-$name.log" || fail "card $name did not start"
}
card_command() {
    local name=$1
    shift
    echo "$*" >&"${card_inputs[$name]}"
}
