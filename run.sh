#!/usr/bin/env bash
# Installs what is missing, builds, and starts the system: the controller simulator on
# 127.0.0.1:2233 and the windowed main program against it (start.sh: on the display, else
# under Xvfb). Ctrl-C (SIGINT) or SIGTERM ends both.
set -euo pipefail
source "$(dirname "$0")/scripts_common.sh"
cd "$qx_root"

qx_install_packages
# Only what start.sh starts and the converters the program calls for imports.
qx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF \
  -- Quorvantix ctrlsim Vecturn Eposculp

# The controller simulator and the main program (start.sh); the simulator is stopped when
# the program ends.
exec "$qx_root/start.sh" "$qx_root/build" "$@"
