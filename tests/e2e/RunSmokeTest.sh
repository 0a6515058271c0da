#!/usr/bin/env bash
# ./run.sh as a user runs it, in a clean clone of the checkout under a temporary HOME, with
# no arguments: once with DISPLAY from an outer xvfb-run, once with neither DISPLAY nor
# QT_QPA_PLATFORM (run.sh then starts its own Xvfb and says so). Each time: within 60 s a
# top-level window "Quorvantix…" on that display, a client's Connect and
# ConnectOnlineDB("LoopBack") answer 1, the main program is the simulator's client; the
# first-run files exist and a second run leaves an edited connection file alone; on the
# first run a user's first database is made through the window (the chooser cancelled,
# "< Neue Datenbankdatei >" "werk1" from the connected laser) and found on disk, and the
# second run opens it again; SIGINT ends
# run.sh and everything it started within 5 s (the first time to run.sh alone, the second
# time to its whole process group, as Ctrl-C in a terminal does), also what left its session
# (a process with the run's HOME, as a D-Bus daemon that dbus-launch --autolaunch starts where
# dbus-x11 is installed); the clone stays clean. D-Bus both ways: the first run without a
# session bus (the program's environment must turn libdbus's autolaunch off, so that the
# check holds on a machine without dbus-x11 too), the second with one of the test's own (a
# desktop's or a systemd user session's), which the program keeps.
# The compiler cache is the caller's (CCACHE_DIR from the caller's ccache), not the temporary
# HOME's empty one. Opt-in (QX_E2E_RUN_SMOKE=1): the clone builds the programs once more
# (docs/build.md). Exit 77: skipped.
# Arguments: the checkout, the client program (qx_run_smoke_client).
set -u
src=$1
client=$2
[ "${QX_E2E_RUN_SMOKE:-0}" = 1 ] || { echo "skipped: set QX_E2E_RUN_SMOKE=1 (a second build of the programs)"; exit 77; }
for tool in xvfb-run xwininfo xdotool git python3 ss pgrep; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
# The default ports must be free.
if ! python3 - <<'PY'
import socket, sys
for p in (2233, 2234, 2211, 2230, 2012, 2244, 10888):
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", p))
    except OSError:
        sys.exit(1)
    finally:
        s.close()
PY
then
  echo "skipped: a default port of 127.0.0.1 is taken"; exit 77
fi

cache=$(ccache -k cache_dir 2>/dev/null || true)
home=$(mktemp -d)
bus_pid=
trap '[ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null; rm -rf "$home"' EXIT
git clone -q "$src" "$home/qx" || { echo "clone failed"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }
started=$SECONDS
# What each run printed and what its display showed, beside the test programs (build folder).
artefacts=$(dirname "$client")/e2e-artefacts/RunSmoke
mkdir -p "$artefacts"

# The first database as a user makes it through the window; $1 display, $2 authority file,
# $3 the main window's id. Windows are found by their titles, the one list of the file
# manager by its place in the main window.
database=$home/.local/share/quorvantix/work/werk1/werk1.gz
make_database() {
  local x=(env DISPLAY="$1" XAUTHORITY="$2") main=$3 w= step=0
  # Waits at most $2 s (30) for a window of the title; its id in w. Fails the test when $3 is
  # empty (a quiet look when it is "quiet").
  find_window() {
    local limit=${2:-30}
    local until=$((SECONDS + limit))
    w=
    while [ -z "$w" ] && [ $SECONDS -lt $until ]; do
      w=$("${x[@]}" xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
      [ -n "$w" ] || sleep 0.5
    done
    [ -n "$w" ] || { [ -n "${3:-}" ] || fail "database: no window \"$1\" within $limit s"; return 1; }
  }
  # Waits at most 30 s until no window of the title is shown.
  window_gone() {
    local until=$((SECONDS + 30))
    while "${x[@]}" xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
      [ $SECONDS -lt $until ] || { fail "database: window \"$1\" still shown after 30 s"; return 1; }
      sleep 0.5
    done
  }
  grab() { step=$((step + 1)); "${x[@]}" timeout 10 import -window root "$artefacts/database-$step-$1.png" 2>/dev/null; }
  find_window '^Öffnen$' || return
  grab chooser
  "${x[@]}" xdotool key --window "$w" Escape
  # A click on the main window while the chooser is still open goes nowhere (it is modal).
  window_gone '^Öffnen$' || { grab chooser-stays; return; }
  sleep 1
  # The file manager's left list ("< Durchsuchen ... >"), its last item "< Neue Datenbankdatei >".
  # A loaded machine may drop the gesture (the list not yet open when End arrives): tried again
  # after Escape has closed whatever it opened.
  local try
  for try in 1 2 3; do
    # The file manager's page ("Datei", the first tab): with the controller connected, the
    # operator's page is in front.
    "${x[@]}" xdotool mousemove --window "$main" 100 20 click 1
    sleep 1
    "${x[@]}" xdotool mousemove --window "$main" 186 87 click 1
    sleep $try
    grab list
    "${x[@]}" xdotool key End Return
    find_window '^Wählen Sie einen neuen Datenbanknamen\.$' 15 quiet && break
    grab no-name-dialog
    "${x[@]}" xdotool key Escape
    sleep 1
  done
  [ -n "$w" ] || { fail "database: no window for the new database's name after three tries"; return; }
  "${x[@]}" xdotool windowfocus --sync "$w" type werk1
  grab name
  "${x[@]}" xdotool key Return
  find_window '^Standardkomponenten der Datenbank$' || { grab no-components-dialog; return; }
  grab components
  "${x[@]}" xdotool windowfocus --sync "$w" key Return
  local until=$((SECONDS + 30))
  while [ ! -s "$database" ] && [ $SECONDS -lt $until ]; do sleep 0.5; done
  sleep 1
  grab made
  [ -s "$database" ] || { fail "database: $database not written"; return; }
  # The laser, head and lens of the simulator, the font and the parameter set.
  local text what
  text=$(zcat "$database" | tr -c '[:print:]\n' '.')
  for what in "CTextString:HeadName:7:Scan 10:" "CTextString:LensName:11:F-Theta 160:" "CFont:STAND-1L:" \
              "CParameterSet:Paper:" "CProductConf:Ostvalen:" "CDbMap:Laser:"; do
    echo "$text" | grep -qF "$what" || fail "database: $database lacks $what"
  done
  echo "database: $database made from the connected laser through the window"
}

# The processes of this user that have the runs' HOME in their environment: what run.sh
# started, also what left its session.
with_home() {
  local p
  for p in $(pgrep -u "$(id -u)"); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "HOME=$home" && echo "$p"
  done
  return 0
}

# The session bus of the program; $1 its process id.
bus_of() { { tr '\0' '\n' <"/proc/$1/environ"; } 2>/dev/null | sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p'; }

# One run of ./run.sh; $1: "outer" (DISPLAY of an outer Xvfb) or "none"; $2 the session bus
# address to give it, or nothing for none.
run_once() {
  local mode=$1 bus=${2:-}
  local out=$home/run-$mode.out
  local -a env=(env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run")
  [ -n "$cache" ] && env+=(CCACHE_DIR="$cache")
  [ -n "$bus" ] && env+=(DBUS_SESSION_BUS_ADDRESS="$bus")
  mkdir -p -m 700 "$home/run"
  [ "$mode" = outer ] && env+=(DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}")
  # A session of its own: its process group is what a terminal's Ctrl-C reaches, and every
  # process it starts stays in the session, so that "none left" can be asked of the session.
  # SIGINT back to its default: a script's background job starts with it ignored, and a
  # shell cannot trap a signal ignored when it started (a terminal's shell leaves it default).
  local begin=$SECONDS
  python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.setsid(); os.execvp(sys.argv[1], sys.argv[1:])' \
    "${env[@]}" "$home/qx/run.sh" >"$out" 2>&1 </dev/null &
  local pid=$! display=
  # At most 20 minutes for installing and building, then 60 s for the window and the server.
  local deadline=$((SECONDS + 1200))
  while ! grep -q "listening on 127.0.0.1:2233" "$out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { fail "$mode: run.sh ended: $(tail -5 "$out")"; return; }
    [ $SECONDS -lt $deadline ] || { fail "$mode: no simulator after 20 min"; kill -INT "$pid"; return; }
    sleep 1
  done
  echo "$mode: installed, built and the simulator listening after $((SECONDS - begin)) s"
  deadline=$((SECONDS + 60))
  local auth=${XAUTHORITY:-}
  if [ "$mode" = outer ]; then
    display=$DISPLAY
    grep -q "runs under Xvfb" "$out" && fail "outer: run.sh started its own Xvfb"
  else
    while [ -z "$display" ] && [ $SECONDS -lt $deadline ]; do
      display=$(pgrep -a -s "$pid" -x Xvfb | grep -o ' :[0-9]*' | head -1 | tr -d ' ')
      sleep 0.5
    done
    [ -n "$display" ] || fail "none: no Xvfb of run.sh"
    grep -q "runs under Xvfb" "$out" || fail "none: run.sh did not say that it uses Xvfb"
    auth=$(ls "$home"/run/xvfb-run.*/Xauthority 2>/dev/null | head -1)
  fi
  # The main window: a top-level window (a child of the root) named "Quorvantix…", not Qt's
  # 1×1 helper of the same name; and a window of the program the user sees. On a first start
  # without a database that is the database chooser, with the main window behind it unmapped
  # until it is answered (the file manager asks while it starts).
  local window= shown= tree w
  while [ -z "$shown" ] && [ $SECONDS -lt $deadline ] && [ -n "$display" ]; do
    tree=$(DISPLAY=$display XAUTHORITY=$auth xwininfo -root -tree 2>/dev/null)
    window=$(echo "$tree" | grep -E '^     0x[0-9a-f]+ "Quorvantix[^"]*": \(' | grep -v ' 1x1+' | head -1)
    if [ -n "$window" ]; then
      for w in $(echo "$tree" | grep -E '^     0x[0-9a-f]+ .*\("Quorvantix" "Quorvantix"\)' | awk '{print $1}'); do
        DISPLAY=$display XAUTHORITY=$auth xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' &&
          shown=$(echo "$tree" | grep -E "^     $w " | grep -o '"[^"]*"' | head -1) && break
      done
    fi
    [ -n "$shown" ] || sleep 1
  done
  [ -n "$window" ] && echo "$mode: main window $(echo "$window" | grep -o '"[^"]*"' | head -1) after $((SECONDS - begin)) s, shown: $shown" ||
    fail "$mode: no top-level window named Quorvantix… within 60 s"
  [ -n "$shown" ] || fail "$mode: no window of the program shown within 60 s"
  [ -z "$display" ] || ! command -v import >/dev/null ||
    DISPLAY=$display XAUTHORITY=$auth timeout 10 import -window root "$artefacts/$mode.png" 2>/dev/null
  # The first run makes the first database; the second opens it again.
  if [ -n "$display" ] && [ -n "$window" ]; then
    if [ ! -e "$database" ]; then
      make_database "$display" "$auth" "$(echo "$window" | awk '{print $1}')"
    else
      DISPLAY=$display XAUTHORITY=$auth xwininfo -root -tree | grep -q '"Öffnen"' &&
        fail "$mode: the database chooser came again though werk1 was made"
    fi
  fi
  # A client of the remote server on the default port, as an automation host connects.
  local answers=
  while [ $SECONDS -lt $deadline ]; do
    answers=$(timeout 30 "$client" 10888 LoopBack 2>&1) && break
    sleep 1
  done
  echo "$mode: client: $(echo $answers)"
  echo "$answers" | grep -qx "Connect 1" || fail "$mode: Connect answered: $answers"
  echo "$answers" | grep -qx "ConnectOnlineDB 1" || fail "$mode: ConnectOnlineDB answered: $answers"
  # The main program's connection to the simulator (other programs on the machine may have
  # theirs to simulators on other loopback addresses).
  local main
  main=$(pgrep -s "$pid" -x Quorvantix | head -1)
  [ -n "$main" ] && ss -Htnp state established dst 127.0.0.1:2233 2>/dev/null | grep -q "\"Quorvantix\",pid=$main," ||
    fail "$mode: the main program is not connected to the simulator"
  # The session bus: the one given, kept; without one, libdbus must not start one itself
  # (its autolaunch: an address that is unset or names "autolaunch:").
  if [ -n "$main" ]; then
    local used
    used=$(bus_of "$main")
    if [ -n "$bus" ]; then
      [ "$used" = "$bus" ] || fail "$mode: the program's session bus is \"$used\", not the one given ($bus)"
    else
      case "$used" in
        ''|*autolaunch:*) fail "$mode: without a session bus, the program may autolaunch one (DBUS_SESSION_BUS_ADDRESS \"$used\")" ;;
      esac
    fi
    echo "$mode: session bus ${bus:-none}; the program's DBUS_SESSION_BUS_ADDRESS: $used"
  fi
  # SIGINT ends everything run.sh started within 5 s.
  local group=
  [ "$mode" = none ] && group=-
  kill -INT -- "$group$pid"
  local stop=$SECONDS i left
  for i in $(seq 50); do
    pgrep -s "$pid" >/dev/null || [ -n "$(with_home)" ] || break
    sleep 0.1
  done
  left=$(with_home)
  if pgrep -s "$pid" >/dev/null || [ -n "$left" ]; then
    fail "$mode: still running 5 s after SIGINT: $(pgrep -a -s "$pid"; for i in $left; do ps -o pid=,sid=,args= -p "$i"; done)"
    pkill -KILL -s "$pid"
    [ -z "$left" ] || kill -KILL $left 2>/dev/null
  else
    echo "$mode: everything ended within $((i / 10)).$((i % 10)) s of SIGINT"
  fi
  wait "$pid" 2>/dev/null
  ls -d "$home"/run/xvfb-run.* >/dev/null 2>&1 && fail "$mode: xvfb-run's folder left behind"
  cp "$out" "$artefacts/run-$mode.out"
  [ $status = 0 ] || tail -20 "$out"
}

config=$home/.config/quorvantix
if [ -n "${DISPLAY:-}" ]; then
  run_once outer
  for f in Connections.txt Quorvantix.sec "Quorvantix 10.9/Quorvantix.ini"; do
    [ -e "$config/$f" ] || fail "first-run file $f missing"
  done
  # An edited connection file stays as it is.
  printf '1\nLoopBack:Ethernet:127.0.0.1:2233:\n# edited\n' > "$config/Connections.txt"
else
  echo "no outer display: the run with DISPLAY is left out (ctest starts this under xvfb-run)"
fi
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# A session bus of the test's own for the second run, where the machine has a bus daemon.
bus=
if command -v dbus-daemon >/dev/null; then
  { read -r bus; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null) || true
  [ -n "$bus_pid" ] || bus=
fi
[ -n "$bus" ] || echo "no dbus-daemon: the second run has no session bus either"
command -v dbus-launch >/dev/null && echo "dbus-launch is installed (dbus-x11): libdbus could autolaunch a bus" ||
  echo "dbus-launch is not installed (no dbus-x11)"
run_once none "$bus"
[ -e "$config/Connections.txt" ] || fail "first-run connection file missing"
grep -q "# edited" "$config/Connections.txt" 2>/dev/null || [ ! -e "$home/run-outer.out" ] ||
  fail "the edited connection file was overwritten"
# run.sh writes into build/ only (git ignores it), nothing else of the clone.
[ -z "$(git -C "$home/qx" status --porcelain)" ] || fail "the clone changed: $(git -C "$home/qx" status --porcelain)"
echo "smoke: $((SECONDS - started)) s"
exit $status
