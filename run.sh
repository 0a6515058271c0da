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
