#!/usr/bin/env bash
# Runs the notification test with a notification server (dunst, in a private D-Bus session and
# X server) and without any session bus; with the server the shown reminder must reach it.
set -euo pipefail
test_program="$1"
out="$2"
if [[ "${QV_INSIDE_SESSION:-}" == 1 ]]; then
  dunst > "$out/dunst.log" 2>&1 &
  server=$!
  # dunst owns the notification name once it is up.
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
      grep -q 'boolean true' && break
    sleep 0.1
  done
  status=0
  QV_NOTIFICATION_SERVER=1 "$test_program" || status=$?
  # A shown notification moves to the history once it is closed.
  dunstctl close-all 2>/dev/null || true
  sleep 0.3
  dunstctl history > "$out/history.json" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  exit $status
fi
rm -rf "$out"
mkdir -p "$out"
QV_INSIDE_SESSION=1 xvfb-run -a -s "-screen 0 640x480x24" dbus-run-session -- "$0" "$test_program" "$out"
grep -q 'Butin!' "$out/history.json" || { echo "the notification server never got the reminder"; exit 1; }
# No session bus, no display: nothing to show on, so the reminder waits.
env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus QV_NOTIFICATION_SERVER=0 "$test_program"
echo "reminders shown through the notification server once, and kept when there is none"
