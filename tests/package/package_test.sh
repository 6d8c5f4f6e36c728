#!/usr/bin/env bash
# Builds the Debian package and holds it to what an installation needs: the metadata with its
# computed dependencies, every file in its place and nothing outside /usr, validators and
# lintian without errors, and the unpacked programs finding their own files.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
fail() { echo "FEIL: $*" >&2; exit 1; }

rm -f "$build"/orvika_*.deb
cmake --build "$build" --target package >"$build/package-build.log" 2>&1 \
  || { tail -30 "$build/package-build.log"; fail "cpack"; }
debs=("$build"/orvika_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one orvika_*.deb, got: ${debs[*]}"
deb="${debs[0]}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# --- Metadata: the libraries come from dpkg-shlibdeps, with the versions it found.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvika ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[[ "$(field Version)" =~ ^[0-9.]+-[0-9]+$ ]] || fail "Version: $(field Version)"
depends="$(field Depends)"
for lib in libqt6widgets6 libqt6core6 libsqlite3-0 libpq5 libcurl4 libc6 libqt6keychain1 \
  libsane1; do
  grep -Eq "(^|, )$lib \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks a versioned $lib: $depends"
done
for runtime in qt6-qpa-plugins fonts-liberation; do
  grep -Eq "(^|, )$runtime(,|$| )" <<<"$depends" || fail "Depends lacks $runtime"
done
# The spelling library's shlibs name no version.
grep -Eq "(^|, )libhunspell-1\.7-0(,|$| )" <<<"$depends" || fail "Depends lacks libhunspell-1.7-0: $depends"
# The dictionary is loaded from its folder, not linked: named by hand, and only recommended.
grep -Eq "(^|, )hunspell-no(,|$| )" <<<"$(field Recommends)" || fail "Recommends lacks hunspell-no: $(field Recommends)"
grep -Eq "(^|, )cups-client(,|$| )" <<<"$(field Recommends)" || fail "Recommends lacks cups-client: $(field Recommends)"
if grep -q hunspell-no <<<"$depends"; then fail "hunspell-no is required, not recommended"; fi
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "Maintainer/Description"

# --- Contents.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
if grep -v '^/usr/' "$work/files" | grep -qv '^/$'; then
  fail "files outside /usr: $(grep -v '^/usr/' "$work/files" | grep -v '^/$' | head)"
fi
expected=(
  /usr/bin/orvika /usr/bin/orvika-cli /usr/lib/orvika/norsk.so
  /usr/share/orvika/translations/qtbase_nb.qm /usr/share/orvika/vindral5-mysql.sql
  /usr/share/applications/no.orvika.Orvika.desktop
  /usr/share/metainfo/no.orvika.Orvika.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/no.orvika.Orvika.svg
  /usr/share/man/man1/orvika.1.gz /usr/share/man/man1/orvika-cli.1.gz
  /usr/share/doc/orvika/copyright /usr/share/doc/orvika/changelog.Debian.gz
)
sizes=(16 24 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${s}x${s}/apps/no.orvika.Orvika.png"); done
for f in "${expected[@]}"; do grep -qx "$f" "$work/files" || fail "missing in the package: $f"; done

root="$work/root"
dpkg-deb -x "$deb" "$root"
# Each PNG is the size its folder says (width and height from the IHDR chunk).
for s in "${sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/no.orvika.Orvika.png"
  read -r w h < <(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print(*struct.unpack(">II", d[16:24]))' "$png")
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x${h}"
done
for prog in orvika orvika-cli; do
  if readelf -d "$root/usr/bin/$prog" | grep -Eq 'RPATH|RUNPATH'; then fail "$prog keeps a build RPATH"; fi
  if readelf -S "$root/usr/bin/$prog" | grep -q '\.debug_info'; then fail "$prog is not stripped"; fi
done

desktop-file-validate "$root/usr/share/applications/no.orvika.Orvika.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=orvika' "$root/usr/share/applications/no.orvika.Orvika.desktop" || fail "Exec"
appstreamcli validate --no-net "$root/usr/share/metainfo/no.orvika.Orvika.metainfo.xml" || fail "appstreamcli"
version="$(field Version)"
grep -q "<release version=\"${version%-*}\"" "$root/usr/share/metainfo/no.orvika.Orvika.metainfo.xml" \
  || fail "metainfo release is not the package version"
gzip -dc "$root/usr/share/doc/orvika/changelog.Debian.gz" | head -1 | grep -qF "orvika ($version)" \
  || fail "changelog does not name the package version"

# --- lintian: warnings are shown, errors fail.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -q '^E: ' "$work/lintian"; then fail "lintian reports errors"; fi

# --- The unpacked program finds its files beside it, as an installed one does.
appdata="$work/appdata"
mkdir -p "$appdata"
APPDATA="$appdata" QT_QPA_PLATFORM=offscreen "$root/usr/bin/orvika-cli" paths >"$work/paths"
want() { grep -qxF "$1" "$work/paths" || { cat "$work/paths"; fail "paths lacks: $1"; }; }
want "doc	$root/usr/share/doc/orvika/"
want "programdata	$root/usr/share/orvika/"
want "norsk-utvidelse	$root/usr/lib/orvika/norsk"
order="$(sqlite3 :memory: -cmd ".load $root/usr/lib/orvika/norsk" \
  "select group_concat(n, '') from (select column1 n from (values ('å'),('Z'),('Ø'),('a'),('æ')) order by n collate norsk)")"
[ "$order" = "aZæØå" ] || fail "the packaged collation orders: $order"
echo "package ok: $deb"
