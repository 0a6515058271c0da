# Shared set-up for run.sh and test.sh: Debian packages, the German locale the tests use, the build.
# Sourced, not run.

qx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
qx_jobs=$(nproc 2>/dev/null || echo 2)

qx_as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else "$@"; fi
}

qx_install_packages() {
  local missing=() pkg
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$qx_root/packages.txt"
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

# qx_build DIR [cmake options...]
qx_build() {
  local dir=$1; shift
  cmake -S "$qx_root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$qx_jobs"
}
