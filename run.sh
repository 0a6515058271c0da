#!/usr/bin/env bash
# Installs what is missing, builds, and starts what the system has so far.
set -euo pipefail
source "$(dirname "$0")/scripts_common.sh"
cd "$qx_root"

qx_install_packages
qx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF

echo
echo "Built so far (no program to start yet):"
find build -maxdepth 4 \( -name '*.a' -o -name '*.so' \) -printf '  %p\n' | sort

# The controller simulator stands in for the marking controller; the main program, once
# there is one, talks to it. Stopped by its process id when the program ends.
sim=build/platform/controller/ctrlsim
main=build/app/quorvantix
if [ -x "$sim" ]; then
  "$sim" --address 127.0.0.1 </dev/null &
  sim_pid=$!
  trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null' EXIT
  sleep 1
  if [ -x "$main" ]; then
    "$main" "$@"
  elif [ -t 0 ]; then
    echo "No main program yet; the simulator runs until Ctrl-C."
    wait "$sim_pid" || true
  else
    echo "No main program yet; the simulator was started and is stopped again."
  fi
fi
