#!/usr/bin/env bash
# The manual page and `orvika-cli --help` name the same commands, each help entry is one line,
# and both pages render without warnings.
# Usage: manpage_test.sh ORVIKA_CLI MANDIR
set -euo pipefail
cli="$1"; mandir="$2"
fail=0
help="$(QT_QPA_PLATFORM=offscreen "$cli" --help)"
# Every line after the first is one command: two spaces, the name, its arguments, its text.
mapfile -t commands < <(printf '%s\n' "$help" | sed -n '2,$p' | awk '/^  [^ ]/ {print $1}' | sort -u)
if [ "${#commands[@]}" -lt 3 ]; then echo "too few commands in --help: ${#commands[@]}"; exit 1; fi
if printf '%s\n' "$help" | sed -n '2,$p' | grep -qv '^  [^ ]'; then
  echo "a help entry spans more than one line:"; printf '%s\n' "$help"; fail=1
fi
# The commands as the page's KOMMANDOER section names them (first word of each .TP head).
mapfile -t paged < <(awk '/^\.SH KOMMANDOER/{s=1;next} /^\.SH/{s=0} s&&prev==".TP"{print $2} {prev=$1}' \
                       "$mandir/orvika-cli.1" | sed 's/\\-/-/g; s/"//g' | sort -u)
if [ "$(printf '%s\n' "${commands[@]}")" != "$(printf '%s\n' "${paged[@]}")" ]; then
  echo "--help:  ${commands[*]}"; echo "manual:  ${paged[*]}"; fail=1
fi
for page in "$mandir/orvika.1" "$mandir/orvika-cli.1"; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)"
  if [ -n "$warnings" ]; then echo "$page: $warnings"; fail=1; fi
done
exit "$fail"
