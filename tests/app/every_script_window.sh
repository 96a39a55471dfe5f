#!/usr/bin/env bash
# Every screen with text drawn in the window, in a locale of every script the game writes (and
# French, Russian and Vietnamese, whose texts run long): the first-play tutorial, the song
# choice with its list open, the leaderboard empty and full (the player's own row among twelve,
# with the name field and the percent), and the home screen under its share overlays; at
# 1280 x 720 and at 960 x 720 (4:3, where the panels narrow), the shared picture also at
# 2340 x 1080 (19.5:9, where the cards grow).
#
# The run fails when a label's font lacks a glyph it shows (or no font has it), when a label of
# a non-Latin locale kept the authored font, and when a label is out of its place: past an edge
# of the screen, across the edge of a panel (it lies inside a panel or clear of it), over a
# button or over another label. The boxes are where the window drew each label (--dump-scene
# gives them). The pictures stay in the build folder for people to look at.
set -euo pipefail
game="$1"
out="$2"
# QV_LANGS="ta ar" runs only those, while a layout is being worked on.
# shellcheck disable=SC2206  # a list of words
langs=(${QV_LANGS:-ar bn gu hi ja kn ko ml mr pa ta te th ur fr ru vi})
# Each case: its name, the screens it is drawn on and the labels it must show.
cases=(game songChoice boardEmpty boardFull shareMain shareGold)
declare -A sizes=([game]="1280x720 960x720" [songChoice]="1280x720 960x720"
  [boardEmpty]="1280x720 960x720" [boardFull]="1280x720 960x720"
  [shareMain]="1280x720 2340x1080" [shareGold]="960x720 2340x1080")
declare -A wanted=([game]="tapLeft tapRight" [songChoice]="SongChoiceHeading DropdownLabel"
  [boardEmpty]="Title RankCaption NameCaption ScoreCaption EmptyLeaderboard"
  [boardFull]="RankCaption NameCaption ScoreCaption Rank Name Score PlaceholderName Percentile Top100"
  [shareMain]="BestCaption LastCaption BestNum TimeNum mainShareOverlayText"
  [shareGold]="BestCaption LastCaption BestNum goldOverlayText")

# A screen point (pixels from the bottom-left corner) of a world point on a W x H screen.
point() { awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" \
  'BEGIN { printf "%d %d", w / 2 + x * h / 7.2, h / 2 + y * h / 7.2 }'; }

# The leaderboard of a player who has played: twelve bests, the player's own seventh, and a best
# time of 200 on the player's home screen, so all three medals show.
make_board() {
  local data="$out/board-data"
  "$game" --headless --scene home --frames 3 --data-dir "$data" > /dev/null
  local me
  me=$(sqlite3 "$data/leaderboard.sqlite" 'SELECT player_id FROM players')
  [[ -n "$me" ]] || { echo "the player did not sign in to the game's own leaderboard"; exit 1; }
  sqlite3 "$data/leaderboard.sqlite" <<SQL
INSERT INTO players(player_id, custom_id, display_name) VALUES
  ('p1', 'c1', 'Ann'), ('p2', 'c2', 'Bo'), ('p3', 'c3', 'Chidi'), ('p4', 'c4', 'Dana'),
  ('p5', 'c5', 'Émile'), ('p6', 'c6', 'Fatima'), ('p7', 'c7', 'Goro'), ('p8', 'c8', 'Hana'),
  ('p9', 'c9', 'Ivo'), ('p10', 'c10', 'Jun'), ('p11', 'c11', 'Kofi');
UPDATE players SET display_name = 'Lea' WHERE player_id = '$me';
INSERT INTO scores(statistic, player_id, value, seq) VALUES
  ('High Score', 'p1', 412, 1), ('High Score', 'p2', 380, 2), ('High Score', 'p3', 251, 3),
  ('High Score', 'p4', 199, 4), ('High Score', 'p5', 187, 5), ('High Score', 'p6', 150, 6),
  ('High Score', '$me', 141, 7), ('High Score', 'p7', 122, 8), ('High Score', 'p8', 95, 9),
  ('High Score', 'p9', 61, 10), ('High Score', 'p10', 33, 11), ('High Score', 'p11', 8, 12);
SQL
  sqlite3 "$data/prefs.sqlite" \
    "INSERT OR REPLACE INTO preferences(key, text_value) VALUES ('bestTime', '200')"
}

# One case in one locale on one screen: a picture, the trace and the scene at the end.
run_one() {
  local lang=$1 case=$2 size=$3
  local w=${size%x*} h=${size#*x}
  local at="$out/$lang/$case-$size"
  mkdir -p "$at"
  # The picture comes 1.3 s after the scene opens: the leaderboard shows its rows or its empty
  # line a second after it opens.
  local scene=$case data="$at/data" script="$at/script.txt" seconds=1.6
  : > "$script"
  case $case in
    songChoice) echo "0.5 tap $(point "$w" "$h" 0 0.35)" > "$script" ;;
    boardEmpty) scene=leaderboard ;;
    boardFull)
      # The home screen's leaderboard button; the screen shows the rows a second after it opens.
      scene=home seconds=2.3
      echo "0.3 tap $(point "$w" "$h" 2.35 -2.25)" > "$script" ;;
    shareMain) scene=home; echo "0.3 tap $(point "$w" "$h" 4.2 2.75)" > "$script" ;;
    shareGold) scene=home; echo "0.3 tap $(point "$w" "$h" 1 0.35)" > "$script" ;;
  esac
  [[ $case == board* && $case != boardEmpty || $case == share* ]] && cp -r "$out/board-data" "$data"
  # A run that hangs is cut off and said, rather than holding the whole test to its time limit.
  timeout -k 5 120 "$game" --scene "$scene" --lang "$lang" --screen "$size" --mute \
    --seconds "$seconds" \
    --data-dir "$data" --script "$script" --screenshots "$at" --screenshot-after 1.3 \
    --trace "$at/trace.jsonl" --dump-scene "$at/scene.jsonl" 2> "$at/log.txt" ||
    echo "the game exited with $?" >> "$at/log.txt"
  # The shared picture is the one with the overlay.
  if [[ $case == share* && -s "$data/cache/sharedGameImg.png" ]]; then
    cp "$data/cache/sharedGameImg.png" "$at/shared.png"
  fi
}

# A window that loses focus stops its steps, and in an X server without a window manager the
# newest window takes it: so each worker has an X server of its own (on a free display, which
# the server picks itself), large enough for every window to keep its size, and runs its share
# of the cases one after another.
workers=4
servers=() running=()
stop_servers() { for pid in "${servers[@]}"; do kill "$pid" 2> /dev/null || true; done; }
trap stop_servers EXIT
rm -rf "$out"
mkdir -p "$out"
make_board
jobs=()
for lang in "${langs[@]}"; do
  for case in "${cases[@]}"; do
    for size in ${sizes[$case]}; do jobs+=("$lang $case $size"); done
  done
done
for ((k = 0; k < workers; k++)); do
  Xvfb -displayfd 1 -screen 0 2600x1200x24 -nolisten tcp > "$out/display-$k" 2> /dev/null &
  servers+=($!)
done
for ((k = 0; k < workers; k++)); do
  for _ in $(seq 100); do [[ -s "$out/display-$k" ]] && break; sleep 0.1; done
  [[ -s "$out/display-$k" ]] || { echo "no X server started"; exit 1; }
  (
    DISPLAY=":$(head -n 1 "$out/display-$k")"
    export DISPLAY
    for ((i = k; i < ${#jobs[@]}; i += workers)); do
      # shellcheck disable=SC2086  # the job is three words
      run_one ${jobs[$i]}
    done
  ) &
  running+=($!)
done
for pid in "${running[@]}"; do wait "$pid"; done

# Where each drawn label, panel and button is, in world units; a case's labels are checked
# against the screen and one another.
check_layout() {
  local dump=$1 w=$2 h=$3 where=$4
  jq -r '
    select(.event == "object" and .active)
    | def box: [.x - .bounds_w / 2, .y - .bounds_h / 2, .x + .bounds_w / 2, .y + .bounds_h / 2];
      if .drawn_left != null then ["label", .name, .drawn_left, .drawn_bottom, .drawn_right, .drawn_top]
      elif (.name == "RowsPanel" or .name == "HowToPlay" or .name == "StatPanel")
           and (.components | test("sprite( |$)")) then ["panel", .name] + box
      elif .name == "SongDropdown" then
        ["panel", .name] + box,
        (select(.expanded) | ["button", "SongDropdownRows", .x - .bounds_w / 2,
          .y - .bounds_h / 2 - .bounds_h * .rows, .x + .bounds_w / 2, .y - .bounds_h / 2])
      elif .name != "Stars" and (.components | test("sprite( |$)"))
           and (.components | test("box_collider( |$)")) then ["button", .name] + box
      else empty end
    | @tsv' "$dump" |
    awk -F'\t' -v hw="$(awk -v w="$w" -v h="$h" 'BEGIN { print w / h * 3.6 }')" -v where="$where" '
      function overlap(i, j) {
        return x0[i] < x1[j] - eps && x0[j] < x1[i] - eps && y0[i] < y1[j] - eps && y0[j] < y1[i] - eps
      }
      # Two labels side by side need more than a space between them, or they read as one.
      function apart(i, j) {
        return x1[i] + gap <= x0[j] || x1[j] + gap <= x0[i] || y1[i] <= y0[j] || y1[j] <= y0[i]
      }
      function inside(i, j, m) {
        return x0[i] >= x0[j] + m && x1[i] <= x1[j] - m && y0[i] >= y0[j] + m && y1[i] <= y1[j] - m
      }
      function bad(text) { printf "%s: %s\n", where, text; failed = 1 }
      BEGIN { eps = 0.01; edge = 0.03; gap = 0.15 }
      { kind[NR] = $1; name[NR] = $2; x0[NR] = $3; y0[NR] = $4; x1[NR] = $5; y1[NR] = $6 }
      END {
        for (i = 1; i <= NR; i++) {
          if (kind[i] != "label") continue
          if (x0[i] < -hw - eps || x1[i] > hw + eps || y0[i] < -3.6 - eps || y1[i] > 3.6 + eps)
            bad(name[i] " leaves the screen")
          for (j = 1; j <= NR; j++) {
            if (j == i) continue
            if (kind[j] == "label" && j > i && !apart(i, j))
              bad(name[i] " and " name[j] " run into each other")
            if (!overlap(i, j)) continue
            if (kind[j] == "panel" && !inside(i, j, edge)) bad(name[i] " crosses the edge of " name[j])
            if (kind[j] == "button") bad(name[i] " lies under " name[j])
          }
        }
        exit failed
      }'
}

failed=0
for lang in "${langs[@]}"; do
  for case in "${cases[@]}"; do
    for size in ${sizes[$case]}; do
      at="$out/$lang/$case-$size"
      where="$lang $case $size"
      trace="$at/trace.jsonl"
      dump="$at/scene.jsonl"
      if ! compgen -G "$at/*.png" > /dev/null || [[ ! -s "$dump" ]] ||
        grep -q "the game exited" "$at/log.txt"; then
        echo "$where: no picture or no scene"; tail -n 3 "$at/log.txt"; failed=1; continue
      fi
      if [[ $case == share* && ! -s "$at/shared.png" ]]; then
        echo "$where: no shared picture"; failed=1
      fi
      if grep -h 'glyph' "$trace"; then
        echo "$where: a label was drawn with glyphs its font lacks"; failed=1
      fi
      if ! grep -q "\"event\":\"locale\",\"system\":\"$lang\",\"selected\":\"$lang\"" "$trace"; then
        echo "$where: the locale was not selected"; failed=1
      fi
      case $lang in
        fr|ru|vi) want='"authored":true' ;;
        *) want='"authored":false' ;;
      esac
      fonts=$(grep -c '"event":"font"' "$trace" || true)
      kept=$(grep '"event":"font"' "$trace" | grep -c "$want" || true)
      if [[ $fonts -eq 0 || $fonts -ne $kept ]]; then
        echo "$where: $kept of $fonts labels chose the expected font ($want)"; failed=1
      fi
      # The labels the case is about were drawn: nothing passes by showing nothing.
      for label in ${wanted[$case]}; do
        if [[ $(jq -s --arg n "$label" \
          'any(.[]; .name == $n and .active and .drawn_left != null)' "$dump") != true ]]; then
          echo "$where: $label was not drawn"; failed=1
        fi
      done
      check_layout "$dump" "${size%x*}" "${size#*x}" "$where" || failed=1
    done
  done
done
[[ $failed -eq 0 ]] || exit 1
echo "tutorial, song choice, leaderboard and share overlays drawn in ${#langs[@]} locales," \
  "each label in its font and its place; pictures in $out"
