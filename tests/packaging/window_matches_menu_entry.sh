#!/usr/bin/env bash
# The running window names itself by the menu entry's id (the X11 class a desktop matches
# against StartupWMClass) and carries the game's icon, so the task bar shows the menu's icon.
set -euo pipefail
game="$1" entry="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/look.sh" <<'LOOK'
#!/usr/bin/env bash
"$1" --mute --seconds 4 --data-dir "$2/data" > "$2/game.log" 2>&1 &
game=$!
for _ in $(seq 50); do
  id=$(xwininfo -root -tree | awk '/"Quorvane"/ {print $1; exit}')
  [[ -n "$id" ]] && break
  sleep 0.1
done
# The icon comes right after the first frame.
for _ in $(seq 50); do
  grep -q "first frame on screen" "$2/game.log" && break
  sleep 0.1
done
sleep 0.2
if [[ -n "$id" ]]; then
  xprop -id "$id" WM_CLASS > "$2/class.txt"
  xprop -id "$id" -f _NET_WM_ICON 32c _NET_WM_ICON | head -c 200 > "$2/icon.txt"
fi
wait "$game"
LOOK
chmod +x "$work/look.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" "$work/look.sh" "$game" "$work"
want=$(sed -n 's/^StartupWMClass=//p' "$entry")
fail=0
grep -qF "\"$want\"" "$work/class.txt" 2>/dev/null || {
  echo "window class: $(cat "$work/class.txt" 2>/dev/null), wanted $want"
  fail=1
}
grep -q "_NET_WM_ICON(CARDINAL) = 256, 256," "$work/icon.txt" 2>/dev/null || {
  echo "the window has no icon: $(cat "$work/icon.txt" 2>/dev/null)"
  cat "$work/game.log"
  fail=1
}
exit $fail
