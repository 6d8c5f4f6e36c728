# Shared by scripts/run and scripts/test: install what is missing, configure, build.
# Usage: source it, then orvika_install <kinds...>; orvika_build <preset> [targets...]
set -euo pipefail
ORVIKA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

orvika_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

orvika_install() {
  local want=() pkg kind
  while read -r kind pkg; do
    case "$kind" in ''|\#*) continue ;; esac
    for k in "$@"; do
      if [ "$kind" = "$k" ]; then
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
          want+=("$pkg")
        fi
      fi
    done
  done < "$ORVIKA_ROOT/scripts/deps"
  if [ ${#want[@]} -gt 0 ]; then
    echo "Installerer: ${want[*]}"
    orvika_sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    orvika_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${want[@]}"
  fi
}

orvika_build() { # PRESET [TARGET...]: all targets when none is named
  local preset="$1"
  shift
  cmake --preset "$preset" -S "$ORVIKA_ROOT" >/dev/null
  # CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the jobs on a machine shared with other builds.
  cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${1:+--target "$@"}
}
