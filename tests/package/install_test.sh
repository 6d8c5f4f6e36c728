#!/usr/bin/env bash
# Installs the package on a clean Debian 12 made from Debian's packages with mmdebstrap (a
# throw-away chroot, never this machine), checks the menu entry and that the programs run,
# then purges it and checks that nothing of it is left. Downloaded packages are kept under
# the build folder, so later runs fetch only what changed.
# Usage: install_test.sh BUILD_DIR   (after package_test.sh made the .deb)
set -euo pipefail
build="$1"
fail() { echo "FEIL: $*" >&2; exit 1; }
debs=("$build"/orvika_*.deb)
[ -f "${debs[0]}" ] || fail "no orvika_*.deb in $build (the package test makes it)"
deb="$(realpath "${debs[0]}")"
cache="$(realpath -m "$build/package-cache/apt")"
mkdir -p "$cache"
mode=unshare
[ "$(id -u)" -eq 0 ] && mode=root
report="$(mktemp -d)"
trap 'rm -rf "$report"' EXIT
chmod 755 "$report"

# What the chroot holds outside the package system's own bookkeeping and caches.
snapshot='find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
  -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
  -o -path /root \) -prune -o -print | LC_ALL=C sort'

start=$(date +%s)
mmdebstrap --mode="$mode" --variant=apt --quiet \
  --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
  --setup-hook="sync-in $cache /var/cache/apt/archives" \
  --customize-hook="copy-in $deb /tmp" \
  --customize-hook="chroot \"\$1\" sh -c '$snapshot' > $report/before" \
  --customize-hook='chroot "$1" apt-get install -s -q -o APT::Install-Recommends=true /tmp/'"$(basename "$deb")"' > '"$report"'/recommends 2>&1' \
  --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/'"$(basename "$deb")"' > '"$report"'/install.log 2>&1' \
  --customize-hook="sync-out /var/cache/apt/archives $cache" \
  --customize-hook='chroot "$1" dpkg-query -W -f "\${Status}\n" orvika > '"$report"'/status' \
  --customize-hook='test -f "$1/usr/share/applications/no.orvika.Orvika.desktop" && test -f "$1/usr/share/icons/hicolor/48x48/apps/no.orvika.Orvika.png" && touch '"$report"'/menu' \
  --customize-hook='chroot "$1" sh -c "ls /usr/lib/*/sane/libsane-test.so.1" > '"$report"'/runtime 2>&1 || true' \
  --customize-hook='chroot "$1" sh -c "mkdir -p /tmp/app && APPDATA=/tmp/app QT_QPA_PLATFORM=offscreen orvika-cli paths" > '"$report"'/paths 2>&1' \
  --customize-hook='chroot "$1" sh -c "QT_QPA_PLATFORM=offscreen orvika-cli --help && ldd /usr/bin/orvika /usr/lib/orvika/norsk.so" > '"$report"'/ldd 2>&1' \
  --customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove orvika > '"$report"'/purge.log 2>&1' \
  --customize-hook='rm -f "$1/tmp/'"$(basename "$deb")"'"; rm -rf "$1/tmp/app"' \
  --customize-hook="chroot \"\$1\" sh -c '$snapshot' > $report/after" \
  --customize-hook='chroot "$1" dpkg-query -W -f "\${Status}\n" orvika > '"$report"'/status-after 2>&1 || true' \
  bookworm /dev/null >"$report/mmdebstrap.log" 2>&1 \
  || { cat "$report/mmdebstrap.log" "$report"/install.log 2>/dev/null | tail -40; fail "mmdebstrap"; }
echo "chroot, install and purge: $(( $(date +%s) - start )) s"

grep -qx 'install ok installed' "$report/status" || { tail -20 "$report/install.log"; fail "not installed: $(cat "$report/status")"; }
[ -f "$report/menu" ] || fail "no menu entry or icon after the install"
# What is loaded without being linked comes along: the SANE backends (here the test backend
# the scanner tests use) with the package, and the spelling dictionary with apt's default of
# taking Recommends (the chroot's apt is set to leave them out, so the real install does not
# bring it and the purge check stays about this package; apt's plan with the default shows it).
grep -q '^Inst hunspell-no ' "$report/recommends" \
  || { cat "$report/recommends"; fail "apt with its default settings does not bring the Norwegian dictionary"; }
grep -q '/sane/libsane-test.so.1$' "$report/runtime" || { cat "$report/runtime"; fail "no SANE backends after the install"; }
grep -q 'db check' "$report/ldd" || { cat "$report/ldd"; fail "orvika-cli --help in the chroot"; }
if grep -q 'not found' "$report/ldd"; then cat "$report/ldd"; fail "a library the package does not pull in"; fi
grep -qx 'doc	/usr/share/doc/orvika/' "$report/paths" || { cat "$report/paths"; fail "orvika-cli paths in the chroot"; }
grep -qx 'norsk-utvidelse	/usr/lib/orvika/norsk' "$report/paths" || fail "extension path in the chroot"
if [ -s "$report/status-after" ] && grep -q 'installed' "$report/status-after" && ! grep -q 'not-installed' "$report/status-after"; then
  fail "still installed after purge: $(cat "$report/status-after")"
fi
# What the package brought must be gone again. The only new paths allowed are the backups the
# shadow tools keep when a dependency's scripts add a system group or user.
diff "$report/before" "$report/after" | sed -n 's/^> //p' \
  | grep -Ev '^/etc/(passwd|group|shadow|gshadow)-$' >"$report/left" || true
if [ -s "$report/left" ]; then
  cat "$report/left"
  fail "the purge left files behind"
fi
if grep -i orvika "$report/after"; then fail "a path of the package is left after the purge"; fi
echo "install ok on a clean Debian 12: $(wc -l <"$report/before") paths before, the same after the purge"
