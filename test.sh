#!/usr/bin/env bash
# Installs what is missing, builds once, and runs every test: the unit tests and each fuzz
# target's corpus, replayed through the target, and the smoke test of ./run.sh
# (docs/build.md).
#   ./test.sh           the ordinary build in build/ (warnings are errors)
#   ./test.sh --asan    the same tests in a clang build with AddressSanitizer and UBSan
#                       (build-asan/) instead of the ordinary build, then the reliability
#                       and thread tests under ThreadSanitizer (build-tsan/, only their
#                       programs)
#   ./test.sh --fuzz    afterwards, the clang fuzz build (build-fuzz/): each fuzz target runs
#                       for a bounded time on its corpus
#   ./test.sh --no-fuzz accepted for old habits: the fuzz build only runs with --fuzz
set -euo pipefail
source "$(dirname "$0")/scripts_common.sh"
cd "$qx_root"

usage() { sed -n '2,12s/^# \{0,1\}//p' "$0"; }

asan=0
fuzz=0
for arg in "$@"; do
  case "$arg" in
    --asan) asan=1 ;;
    --fuzz) fuzz=1 ;;
    --no-fuzz) ;;
    -h|--help) usage; exit 0 ;;
    *) echo "unknown option: $arg" >&2; usage >&2; exit 2 ;;
  esac
done

qx_install_packages
if [ "$asan" = 1 ]; then
  CC=clang CXX=clang++ qx_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE=ON
  ctest --test-dir build-asan --output-on-failure -j "$qx_jobs"
  CC=clang CXX=clang++ cmake -S "$qx_root" -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_TSAN=ON >/dev/null
  cmake --build build-tsan -j "$qx_jobs" --target qx_reliability_tests qx_thread_tests
  ctest --test-dir build-tsan -L 'reliability|threads' --output-on-failure -j "$qx_jobs"
else
  # Tests and benchmarks named, since ./run.sh builds the same folder without them and the
  # cache would keep that. The benchmark programs are built too (not run), so that one
  # that no longer compiles fails here (docs/build.md).
  qx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=ON -DQX_BUILD_BENCH=ON -- all qx_benchmarks
  # Here the smoke test of ./run.sh runs too (a clean clone that builds the programs once
  # more with the warm compiler cache, docs/e2e.md); QX_E2E_RUN_SMOKE=0 leaves it out.
  QX_E2E_RUN_SMOKE=${QX_E2E_RUN_SMOKE:-1} ctest --test-dir build --output-on-failure --no-tests=error -j "$qx_jobs" |
    tee build/ctest.log
  qx_slow_tests build build/ctest.log
  # The end-to-end benchmark's short run was one of those tests: its table for the log.
  if [ -f build/bench_e2e.txt ]; then cat build/bench_e2e.txt; fi
fi

if [ "$fuzz" = 1 ]; then
  CC=clang CXX=clang++ qx_build build-fuzz -DQX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$qx_jobs"
fi
