#!/usr/bin/env bash
# Installs what is missing, builds, and starts what the system has so far.
set -euo pipefail
source "$(dirname "$0")/scripts_common.sh"
cd "$qx_root"

qx_install_packages
qx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF

# The controller simulator and the main program (start.sh): the program talks to the
# simulator; both are stopped when the program ends.
exec "$qx_root/start.sh" "$qx_root/build" "$@"
