#!/usr/bin/env bash
# The manual page is made from --help at build time: every flag --help lists is in it, each with
# its text apart from it, and it says every exit status without pointing at files it does not
# install.
set -euo pipefail
game="$1" page="$2"
text=$(man -l -Tutf8 "$page" 2>/dev/null | col -b)
fail=0
for flag in $("$game" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$flag" <<<"$text" || { echo "the manual page lacks $flag"; fail=1; }
done
grep -q "^EXAMPLES" <<<"$text" || { echo "the manual page lacks its examples"; fail=1; }
# The line that names a flag holds only the flag, its value and the flags it excludes: a text run
# into it ("--seed N Excludes: --replay Seed of ...") means help2man could not tell them apart.
while read -r line; do
  for word in $line; do
    [[ "$word" =~ ^(-{1,2}[a-z][a-z-]*,?)+$|^[A-Z][A-Za-z0-9]*$|^Excludes:$ ]] ||
      { echo "the manual runs a flag into its text: $line"; fail=1; break; }
  done
done < <(awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on && tag { print; tag = 0 }
              on && /^\.TP/ { tag = 1 }' "$page" | sed -e 's/\\f[BRI]//g' -e 's/\\-/-/g')
status=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text")
for code in 0 1 2 3; do
  grep -qE "^ +$code( |$)" <<<"$status" || { echo "the manual's exit status lacks $code"; fail=1; }
done
if grep -q "docs/" <<<"$text"; then
  echo "the manual points at a file that is not installed: $(grep "docs/" <<<"$text")"
  fail=1
fi
exit $fail
