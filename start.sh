#!/usr/bin/env bash
# Starts the controller simulator on 127.0.0.1:2233 and the main program against it, from a
# built tree (run.sh builds first). First-run files are written when missing (never over a
# file that is there): the connection file "LoopBack" → the simulator, access control off,
# the connection pane's selection. The program runs on the display when DISPLAY or
# WAYLAND_DISPLAY is set, as QT_QPA_PLATFORM says when that is set, else under Xvfb
# (xvfb-run -a). When the program ends, the simulator is stopped by its process id; SIGTERM,
# SIGINT or SIGHUP end the program through its exit sequence, then what is left of the
# program's process group (Xvfb) and the simulator. Without a session bus, D-Bus's autolaunch
# is off (no bus daemon that outlives the program).
# QX_SIM_ADDRESS puts the simulator on another loopback address. The program starts in its
# start folder, "quorvantix/work" under the XDG data folder, whose "comps" holds the component
# files of the simulator's laser, marking head and lens (written when missing), from which a
# new database can be made.
# Usage: start.sh [build folder] [program words...]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
[ -d "$build" ] && build=$(cd "$build" && pwd)
sim=$build/ctrlsim/ctrlsim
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
# Protection off and no password given: the program gives levels 1 and 2 their first start's
# passwords (docs/access.md), so that an empty log-in never opens more than level 0.
[ -e "$folder/Quorvantix.sec" ] || printf 'QXSEC 2\nOFF\n' > "$folder/Quorvantix.sec"
profile="$folder/Quorvantix 10.9/Quorvantix.ini"
[ -e "$profile" ] || printf '[Connection]\nLastLaser=LoopBack\n[LastSelection]\nConnectionRight=LoopBack\n' > "$profile"
data=${XDG_DATA_HOME:-$HOME/.local/share}
case "$data" in /*) ;; *) data=$HOME/.local/share ;; esac
start_folder=$data/quorvantix/work
mkdir -p "$start_folder"
"$sim" --comps "$start_folder/comps" || { echo "start.sh: cannot write $start_folder/comps" >&2; exit 1; }

# Where the program shows its windows.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  how=display
elif [ -n "${QT_QPA_PLATFORM:-}" ]; then
  how=platform
elif command -v xvfb-run >/dev/null; then
  how=xvfb
  echo "start.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): Quorvantix runs under Xvfb (xvfb-run -a)"
else
  echo "start.sh: no display and no xvfb-run (Debian package xvfb); set DISPLAY or QT_QPA_PLATFORM" >&2
  exit 1
fi

# Without a session bus (none named, none at the runtime folder's "bus"), libdbus would start
# one for the display the first time Qt asks for it (dbus-launch --autolaunch, where the package
# dbus-x11 is installed), and that one stays with the display after the program ended: autolaunch
# is turned off, so the program runs as on a machine without dbus-x11. A bus that is there stays.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
   ! { [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ] && [ -O "$XDG_RUNTIME_DIR/bus" ]; }; then
  export DBUS_SESSION_BUS_ADDRESS=disabled:
fi

# Another simulator on the port would answer in place of ours, which then ends at once.
if (: </dev/tcp/"$address"/2233) 2>/dev/null; then
  echo "start.sh: $address:2233 is taken (another simulator?); QX_SIM_ADDRESS names another address" >&2
  exit 1
fi

# The simulator and the program run in process groups of their own (job control on while
# they start): a terminal's Ctrl-C reaches this script alone, which stops the program first,
# then the simulator. Otherwise the simulator and Xvfb would end at once, and the program
# would lose its controller and its display in the middle of its exit sequence.
set -m
"$sim" --address "$address" --port 2233 </dev/null &
sim_pid=$!
set +m
main_pid=
runner_pid=
# The program's process group (the program or xvfb-run, and all they start: Xvfb, a
# converter of an import); kept after the program ended, for what it left behind.
group=

# Waits at most $2 tenths of a second until nothing answers kill -0 $1 (a process id, or
# -<id> for a process group); false when something still runs.
ended_within() {
  local i
  for ((i = 0; i < $2; i++)); do
    kill -0 -- "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 -- "$1" 2>/dev/null
}

# The program itself: under xvfb-run it is the runner's child.
find_main() {
  if [ "$how" = xvfb ]; then
    main_pid=$(pgrep -P "$runner_pid" -x Quorvantix || true)
  else
    main_pid=$runner_pid
  fi
}

stop() {
  trap - TERM INT HUP EXIT
  if [ -n "$runner_pid" ]; then
    find_main
    [ -n "$main_pid" ] && kill -TERM "$main_pid" 2>/dev/null
    # All within 5 s: the program 3.5 s for its exit sequence, the rest for what follows.
    if ! ended_within "$runner_pid" 35; then
      [ -n "$main_pid" ] && kill -KILL "$main_pid" 2>/dev/null
      ended_within "$runner_pid" 5 || kill -KILL "$runner_pid" 2>/dev/null
    fi
    wait "$runner_pid" 2>/dev/null || true
  fi
  # What is left of the program's group: xvfb-run stops its Xvfb on its way out without
  # waiting for it (and a killed xvfb-run leaves it running), a child the program started.
  if [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; then
    kill -TERM -- "-$group" 2>/dev/null
    ended_within "-$group" 5 || kill -KILL -- "-$group" 2>/dev/null
  fi
  kill -TERM "$sim_pid" 2>/dev/null
  ended_within "$sim_pid" 8 || kill -KILL "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null || true
}
# A terminal's Ctrl-C, a kill, the terminal closed: the program and the simulator end too.
trap 'stop; exit 0' TERM INT HUP
trap stop EXIT

# The simulator listens before the program looks for it (at most 5 s).
for _ in $(seq 50); do
  (: </dev/tcp/"$address"/2233) 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "start.sh: the simulator ended" >&2; exit 1; }
  sleep 0.1
done
kill -0 "$sim_pid" 2>/dev/null || { echo "start.sh: the simulator ended" >&2; exit 1; }

set -m
cd "$start_folder"
case "$how" in
  xvfb)
    # xvfb-run keeps its authority file in a temporary folder: the runtime folder when there is one.
    # Without GLX: nothing of ours draws through OpenGL, and Xvfb would load Mesa at its start.
    TMPDIR=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}} xvfb-run -a -s "-screen 0 1600x1200x24 -extension GLX" "$main" "$@" </dev/null &
    ;;
  *)
    "$main" "$@" </dev/null &
    ;;
esac
runner_pid=$!
group=$runner_pid
set +m
wait "$runner_pid" || true
runner_pid=
