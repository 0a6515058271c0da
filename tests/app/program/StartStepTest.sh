#!/usr/bin/env bash
# The start step of run.sh in a temporary home, offscreen: the simulator and the program
# run, the remote endpoint answers the handshake within 60 s, SIGTERM ends both within 5 s.
# Arguments: the checkout and the build folder.
set -u
src=$1
build=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
export QT_QPA_PLATFORM=offscreen QX_UNATTENDED=1
# A loopback address and a remote port nobody else uses.
read -r address port < <(python3 - <<'PY'
import random, socket
for _ in range(200):
    a = "127.0.%d.%d" % (random.randint(1, 250), random.randint(2, 250))
    try:
        for p in (2233, 2234, 2211, 2230, 2012, 2244):
            s = socket.socket(); s.bind((a, p)); s.close()
    except OSError:
        continue
    s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close()
    print(a, port); break
PY
)
mkdir -p "$home/config/quorvantix/Quorvantix 10.9"
printf '[RemoteControl]\nBasePort=%s\n' "$port" > "$home/config/quorvantix/Quorvantix 10.9/Quorvantix.ini"
QX_SIM_ADDRESS=$address "$src/start.sh" "$build" > "$home/out" 2>&1 &
pid=$!
answer=$(python3 - "$port" <<'PY'
import socket, sys, time
port = int(sys.argv[1])
deadline = time.time() + 60
while time.time() < deadline:
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(b"0000000011:Version:3:")
        data = b""
        while len(data) < 15:
            chunk = s.recv(64)
            if not chunk:
                break
            data += chunk
        print(data.decode())
        sys.exit(0)
    except OSError:
        time.sleep(0.2)
print("no answer")
PY
)
status=0
if [ "$answer" != "0000000005:ACK:" ]; then
  echo "endpoint answered: $answer"; status=1
fi
pgrep -f "ctrlsim --address $address" >/dev/null || { echo "simulator not running"; status=1; }
kill -TERM "$pid"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "start step still running 5 s after SIGTERM"; status=1
  kill -KILL "$pid"
fi
if pgrep -f "ctrlsim --address $address" >/dev/null; then
  echo "simulator still running"; status=1
fi
[ -e "$home/config/quorvantix/Connections.txt" ] || { echo "no connection file"; status=1; }
[ $status = 0 ] || cat "$home/out"
exit $status
