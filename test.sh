#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit tests, then bounded fuzz runs).
#   ./test.sh            all of it
#   ./test.sh --no-fuzz  skip the clang fuzz build
set -euo pipefail
source "$(dirname "$0")/scripts_common.sh"
cd "$qx_root"

fuzz=1
for arg in "$@"; do
  case "$arg" in
    --no-fuzz) fuzz=0 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

qx_install_packages
qx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
LC_ALL=de_DE.UTF-8 ctest --test-dir build --output-on-failure -j "$qx_jobs"

if [ "$fuzz" = 1 ]; then
  CC=clang CXX=clang++ qx_build build-fuzz -DQX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  if [ -n "$(ctest --test-dir build-fuzz -N -L fuzz | grep -c 'Test *#' || true)" ]; then
    ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$qx_jobs"
  fi
fi
