# Shared set-up for run.sh and test.sh: Debian packages, the German locale the tests use, the build.
# Sourced, not run.

qx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
qx_jobs=$(nproc 2>/dev/null || echo 2)

qx_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else "$@"; fi
}

qx_install_packages() {
  local wanted=() missing=() pkg status
  local -A installed=()
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    wanted+=("$pkg")
  done < "$qx_root/packages.txt"
  # One query for the whole list: a query per package took 20 s of a start on a busy machine.
  while read -r pkg status; do
    if [ "$status" = "install ok installed" ]; then installed[$pkg]=1; fi
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null)
  for pkg in "${wanted[@]}"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    qx_as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive qx_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    qx_as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | qx_as_root tee -a /etc/locale.gen >/dev/null
    qx_as_root locale-gen >/dev/null
  fi
}

# qx_configured DIR [-Dname=value...]: DIR is a Ninja build of this checkout whose cache holds
# every value given.
qx_configured() {
  local cache=$1/CMakeCache.txt option name value
  [ -f "$1/build.ninja" ] && [ -f "$cache" ] || return 1
  shift
  for option in -DCMAKE_GENERATOR=Ninja -DCMAKE_HOME_DIRECTORY="$qx_root" "$@"; do
    case "$option" in -D*=*) ;; *) return 1 ;; esac
    name=${option#-D}; value=${name#*=}; name=${name%%=*}; name=${name%%:*}
    awk -v name="$name" -v value="$value" '
      { at = index($0, "="); key = substr($0, 1, at - 1); sub(/:.*/, "", key) }
      at && key == name && substr($0, at + 1) == value { found = 1; exit }
      END { exit !found }' "$cache" || return 1
  done
}

# qx_build DIR [cmake options...] [-- targets...]: everything, or only the targets named. A
# folder configured already with these options is not configured again (20-40 s): the build
# itself runs CMake again when a CMakeLists.txt changed.
qx_build() {
  local dir=$1 options=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  [ $# -gt 0 ] && targets=(--target "$@")
  qx_configured "$dir" "${options[@]}" || cmake -S "$qx_root" -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$qx_jobs" "${targets[@]}"
}

# qx_slow_tests DIR LOG: from the output of ctest in DIR, the ten slowest tests, and a warning
# for each one over 30 s that carries no label "slow:<why>" (docs/build.md). It only reports:
# a test's speed is never asserted.
qx_slow_tests() {
  local dir=$1 log=$2 labelled
  labelled=$(ctest --test-dir "$dir" -N -L '^slow:' | sed -n 's/^ *Test *#[0-9]*: //p')
  sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" | sort -rn | awk -v labelled="$labelled" '
    BEGIN { n = split(labelled, names, "\n"); for (i = 1; i <= n; i++) slow[names[i]] = 1 }
    NR == 1 { print "The slowest tests (s):" }
    NR <= 10 { printf "  %7.1f  %s\n", $1, $2 }
    $1 > 30 && !($2 in slow) { late = late sprintf("  %7.1f  %s\n", $1, $2) }
    END { if (late != "") printf "Over 30 s without a label slow:<why> (docs/build.md):\n%s", late }'
}
