#!/usr/bin/env bash
# A headless run shares the home screen as a script says: the share button's frame is drawn
# offscreen and written as a real PNG (the whole 1920 x 1080 screen, 8-bit RGB without alpha,
# overwritten by the second share), the sheet waits for the script's answers, and the replay of
# the run shares the same way.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
# The share button sits in the top right corner: (4.2, 2.75) world units from the middle.
cat > "$out/script.txt" <<'SCRIPT'
1 tap 1590 952
1.1 tap 1590 952        # a second tap before the picture is taken does nothing
2 share not_shared
3 tap 1590 952
4 share shared Pictures
SCRIPT
"$game" --headless --scene home --data-dir "$out/data" --script "$out/script.txt" --seconds 5 \
  --trace "$out/trace.jsonl" --record "$out/run.qvreplay"
png="$out/data/cache/sharedGameImg.png"
[[ -s "$png" ]] || { echo "no picture written"; exit 1; }
# The PNG header: width and height (bytes 16-23), bit depth 8 and colour type 2 (RGB).
header=$(od -An -tu1 -j16 -N10 "$png" | tr -s ' ')
[[ "$header" == " 0 0 7 128 0 0 4 56 8 2" ]] || { echo "not a 1920x1080 RGB PNG: $header"; exit 1; }
shares=$(grep -c '"event":"share"' "$out/trace.jsonl")
captures=$(grep -c '"event":"capture".*"ok":true' "$out/trace.jsonl")
[[ $shares -eq 2 && $captures -eq 2 ]] || { echo "$shares shares, $captures captures"; exit 1; }
grep -q '"result":"not_shared","target":null' "$out/trace.jsonl"
grep -q '"result":"shared","target":"Pictures"' "$out/trace.jsonl"
[[ $(grep -c '"name":"firstMainShare"' "$out/trace.jsonl") -eq 1 ]]  # once, on the share
"$game" --headless --replay "$out/run.qvreplay" --trace "$out/replay.jsonl"
pick() { grep -E '"event":"(tap|capture|share_sheet|share|analytics)"' "$1"; }
diff <(pick "$out/trace.jsonl") <(pick "$out/replay.jsonl")
echo "two headless shares, a real picture in $png, the same in the replay"
