#!/usr/bin/env bash
# `cpack -G DEB` makes a package whose dependencies dpkg-shlibdeps found (and those the build
# names); unpacked into an empty root, the game in it runs on the system's libraries.
set -euo pipefail
cpack="$1" build="$2" id="$3" with_server="$4"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && "$cpack" -G DEB -B "$work/out" > "$work/cpack.log") || {
  cat "$work/cpack.log"
  exit 1
}
debs=("$work"/out/quorvane_*.deb)
deb="${debs[0]}"
[[ -s "$deb" ]] || { echo "cpack made no .deb"; exit 1; }
fail=0
depends=$(dpkg-deb -f "$deb" Depends)
# libcurl and libnotify are loaded when first needed, so no link names them: the package must.
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libbox2d libsqlite3-0 libc6 \
           fonts-noto-core libcurl4 libnotify4; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; fail=1; }
done
# The sound is mixed on SDL's own audio device: SDL2_mixer, with its dozen codec libraries,
# is no longer needed.
if grep -q "libsdl2-mixer" <<<"$depends"; then echo "Depends names SDL2_mixer: $depends"; fail=1; fi
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || { echo "not in the games section"; fail=1; }
dpkg -x "$deb" "$work/root"
for file in usr/bin/quorvane "usr/share/applications/$id.desktop" \
            "usr/share/metainfo/$id.metainfo.xml" usr/share/man/man6/quorvane.6.gz \
            "usr/share/icons/hicolor/48x48/apps/$id.png" usr/share/quorvane/icons/icon_large.png; do
  [[ -s "$work/root/$file" ]] || { echo "the package lacks $file"; fail=1; }
done
empty=$(cd "$work/root" && find . -type d -empty)
[[ -z "$empty" ]] || { echo "the package holds empty folders: $empty"; fail=1; }
if [[ "$with_server" == 1 && ! -x "$work/root/usr/bin/quorvane-server" ]]; then
  echo "the package lacks the leaderboard server"
  fail=1
fi
if [[ "$with_server" == 1 ]]; then
  unit="$work/root/usr/lib/systemd/system/quorvane-server.service"
  if [[ ! -s "$unit" ]]; then
    echo "the package lacks the service's systemd unit"
    fail=1
  else
    for line in "ExecStart=/usr/bin/quorvane-server" "LimitNOFILE=65536" "DynamicUser=yes" \
                "NoNewPrivileges=yes" "ProtectSystem=strict" "Restart=on-failure"; do
      grep -qx "$line" "$unit" || { echo "the unit lacks $line"; fail=1; }
    done
    # Installing the package starts nothing: no maintainer script enables the unit.
    if dpkg-deb -e "$deb" "$work/control" && ls "$work/control" | grep -q "^postinst$"; then
      echo "the package runs a postinst"
      fail=1
    fi
    if command -v systemd-analyze > /dev/null; then
      # Checked with the server where the unit says it is.
      sed "s|^ExecStart=.*|ExecStart=$work/root/usr/bin/quorvane-server|" "$unit" \
        > "$work/quorvane-server.service"
      # It passes unknown keys with a warning only: any word from it is a fault.
      if ! systemd-analyze verify --man=no "$work/quorvane-server.service" \
             > "$work/verify.log" 2>&1 || [[ -s "$work/verify.log" ]]; then
        cat "$work/verify.log"
        fail=1
      fi
    fi
  fi
fi
grep -q "^Exec=/usr/bin/quorvane$" "$work/root/usr/share/applications/$id.desktop" || {
  echo "the packaged menu entry does not start /usr/bin/quorvane"
  fail=1
}
env -u LD_LIBRARY_PATH "$work/root/usr/bin/quorvane" --headless --frames 60 \
  --data-dir "$work/data" || { echo "the packaged game did not run"; fail=1; }
exit $fail
