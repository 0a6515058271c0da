#!/usr/bin/env bash
# ./run.sh as a user runs it, in a clean clone of the checkout under a temporary HOME, with
# no arguments: once with DISPLAY from an outer xvfb-run, once with neither DISPLAY nor
# QT_QPA_PLATFORM (run.sh then starts its own Xvfb and says so). Each time: within 60 s a
# top-level window "Quorvantix…" on that display, the remote server answers the handshake and
# ConnectOnlineDB "LoopBack", the simulator has the main program as its client; the first-run
# files exist and a second run leaves an edited connection file alone; SIGINT ends run.sh and
# everything it started within 5 s. Opt-in (QX_E2E_RUN_SMOKE=1): the clone builds the whole
# tree once more (docs/build.md). Exit 77: skipped.
# Arguments: the checkout.
set -u
src=$1
[ "${QX_E2E_RUN_SMOKE:-0}" = 1 ] || { echo "skipped: set QX_E2E_RUN_SMOKE=1 (a second build of the tree)"; exit 77; }
for tool in xvfb-run xwininfo git python3; do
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
trap 'rm -rf "$home"' EXIT
git clone -q "$src" "$home/qx" || { echo "clone failed"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }

# One run of ./run.sh; $1: "outer" (DISPLAY of an outer Xvfb) or "none".
run_once() {
  local mode=$1 out=$home/run-$mode.out
  local -a env=(env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run")
  [ -n "$cache" ] && env+=(CCACHE_DIR="$cache")
  mkdir -p -m 700 "$home/run"
  if [ "$mode" = outer ]; then
    env+=(DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}")
  fi
  # A new session, so that SIGINT reaches run.sh with its default handling.
  setsid "${env[@]}" "$home/qx/run.sh" >"$out" 2>&1 </dev/null &
  local pid=$! display=
  # At most 15 minutes for installing and building, then 60 s for the window and the server.
  local deadline=$((SECONDS + 900))
  while ! grep -q "listening on 127.0.0.1:2233" "$out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { fail "$mode: run.sh ended: $(tail -5 "$out")"; return; }
    [ $SECONDS -lt $deadline ] || { fail "$mode: no simulator after 15 min"; kill -INT "$pid"; return; }
    sleep 1
  done
  if [ "$mode" = outer ]; then
    display=$DISPLAY
    grep -q "runs under Xvfb" "$out" && fail "outer: run.sh started its own Xvfb"
  else
    deadline=$((SECONDS + 30))
    while [ -z "$display" ] && [ $SECONDS -lt $deadline ]; do
      display=$(pgrep -a -x Xvfb | grep "$home/run" | grep -o ' :[0-9]*' | head -1 | tr -d ' ')
      sleep 0.5
    done
    [ -n "$display" ] || fail "none: no Xvfb of run.sh"
    grep -q "runs under Xvfb" "$out" || fail "none: run.sh did not say that it uses Xvfb"
  fi
  deadline=$((SECONDS + 60))
  local window=
  while [ -z "$window" ] && [ $SECONDS -lt $deadline ] && [ -n "$display" ]; do
    local auth=${XAUTHORITY:-}
    [ "$mode" = none ] && auth=$(ls "$home"/run/xvfb-run.*/Xauthority 2>/dev/null | head -1)
    window=$(DISPLAY=$display XAUTHORITY=$auth xwininfo -root -tree 2>/dev/null | grep -E '^ +0x[0-9a-f]+ "Quorvantix' | head -1)
    sleep 1
  done
  [ -n "$window" ] || fail "$mode: no window named Quorvantix within 60 s"
  # The remote server: handshake and ConnectOnlineDB "LoopBack".
  local answers
  answers=$(python3 - <<'PY'
import socket, time
def frame(body):
    return b"%010d" % len(body) + body
def read(s):
    data = b""
    while len(data) < 11 or len(data) < 10 + int(data[:10]):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    return data[10:].decode(errors="replace")
deadline = time.time() + 60
while True:
    try:
        s = socket.create_connection(("127.0.0.1", 10888), timeout=20)
        break
    except OSError:
        if time.time() > deadline:
            print("no server"); raise SystemExit
        time.sleep(0.5)
s.sendall(b"0000000011:Version:3:")
print(read(s))
s.sendall(frame(b":ConnectOnlineDB:LoopBack:"))
print(read(s))
PY
)
  [ "$(echo "$answers" | sed -n 1p)" = ":ACK:" ] || fail "$mode: handshake answered: $answers"
  [ "$(echo "$answers" | sed -n 2p)" = ":ACK:" ] || fail "$mode: ConnectOnlineDB answered: $answers"
  ss -Htn state established '( dport = :2233 )' 2>/dev/null | grep -q '127.0.0.1:2233' ||
    fail "$mode: nobody is connected to the simulator"
  # SIGINT ends everything within 5 s.
  kill -INT "$pid"
  local i
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "$mode: run.sh still running 5 s after SIGINT"; kill -KILL "$pid"; }
  sleep 0.2
  pgrep -f "$home/qx/build/bin/Quorvantix" >/dev/null && fail "$mode: Quorvantix left running"
  pgrep -f "$home/qx/build/platform/controller/ctrlsim" >/dev/null && fail "$mode: ctrlsim left running"
  pgrep -a -x Xvfb | grep -q "$home/run" && fail "$mode: Xvfb left running"
  [ $status = 0 ] || tail -20 "$out"
}

config=$home/.config/quorvantix
if [ -n "${DISPLAY:-}" ]; then
  run_once outer
else
  echo "no outer display: the run with DISPLAY is left out (ctest starts this under xvfb-run)"
fi
for f in Connections.txt Quorvantix.sec "Quorvantix 10.9/Quorvantix.ini"; do
  [ -e "$config/$f" ] || [ -z "${DISPLAY:-}" ] || fail "first-run file $f missing"
done
# An edited connection file stays as it is.
[ -e "$config/Connections.txt" ] && printf '1\nLoopBack:Ethernet:127.0.0.1:2233:\n# edited\n' > "$config/Connections.txt"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
run_once none
[ -e "$config/Connections.txt" ] || fail "first-run connection file missing"
grep -q "# edited" "$config/Connections.txt" 2>/dev/null || [ ! -e "$home/run-outer.out" ] || fail "the edited connection file was overwritten"
exit $status
