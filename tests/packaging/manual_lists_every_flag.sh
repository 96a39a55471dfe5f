#!/usr/bin/env bash
# The manual page is made from --help at build time: every flag --help lists is in it.
set -euo pipefail
game="$1" page="$2"
text=$(man -l -Tutf8 "$page" 2>/dev/null | col -b)
fail=0
for flag in $("$game" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$flag" <<<"$text" || { echo "the manual page lacks $flag"; fail=1; }
done
grep -q "^EXAMPLES" <<<"$text" || { echo "the manual page lacks its examples"; fail=1; }
exit $fail
