#!/usr/bin/env bash
# Starts the controller simulator on 127.0.0.1:2233 and the main program against it, from
# a built tree (run.sh builds first). First-run files are written when missing: the
# connection file "LoopBack" → the simulator, access control off, the connection pane's
# selection. SIGTERM or SIGINT end the program through its exit sequence, then the
# simulator (by its process id). QX_SIM_ADDRESS puts the simulator on another loopback
# address. Usage: start.sh [build folder] [program words...]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
sim=$build/platform/controller/ctrlsim
main=$build/bin/Quorvantix
for program in "$sim" "$main"; do
  [ -x "$program" ] || { echo "start.sh: $program is not built" >&2; exit 1; }
done

config=${XDG_CONFIG_HOME:-$HOME/.config}
case "$config" in /*) ;; *) config=$HOME/.config ;; esac
folder=$config/quorvantix
umask 077
mkdir -p "$folder/Quorvantix 10.9"
address=${QX_SIM_ADDRESS:-127.0.0.1}
[ -e "$folder/Connections.txt" ] || printf '1\nLoopBack:Ethernet:%s:2233:\n' "$address" > "$folder/Connections.txt"
[ -e "$folder/Quorvantix.sec" ] || printf 'QXSEC 2\n0\n1\n2\nOFF\n' > "$folder/Quorvantix.sec"
profile="$folder/Quorvantix 10.9/Quorvantix.ini"
[ -e "$profile" ] || printf '[Connection]\nLastSelection=LoopBack\nConnectionRight=LoopBack\n' > "$profile"

"$sim" --address "$address" --port 2233 </dev/null &
sim_pid=$!
main_pid=
stop() {
  [ -n "$main_pid" ] && kill -TERM "$main_pid" 2>/dev/null && wait "$main_pid" 2>/dev/null
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null || true
}
trap 'stop; exit 0' TERM INT
trap stop EXIT
sleep 0.5
"$main" "$@" </dev/null &
main_pid=$!
wait "$main_pid" || true
main_pid=
