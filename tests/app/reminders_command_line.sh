#!/usr/bin/env bash
# The first launch queues the two reminders into the data folder, a second launch none, and
# --reminders lists them: fire time with its UTC offset, state, title and body, tab-separated.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
export TZ=Europe/Paris
"$game" --headless --lang fr --data-dir "$out/data" --frames 5 --trace "$out/first.jsonl"
"$game" --headless --lang fr_FR.UTF-8 --data-dir "$out/data" --frames 5 --trace "$out/second.jsonl"
[[ $(grep -c '"event":"reminder"' "$out/first.jsonl") -eq 2 ]] || { echo "first launch: not 2 reminders"; exit 1; }
if grep -q '"event":"reminder"' "$out/second.jsonl"; then echo "second launch queued again"; exit 1; fi
grep -q '"event":"locale","system":"fr","selected":"fr"' "$out/second.jsonl" ||
  { echo "second launch: no locale selection"; exit 1; }

"$game" --reminders --data-dir "$out/data" > "$out/list.txt"
cat "$out/list.txt"
[[ $(wc -l < "$out/list.txt") -eq 2 ]] || { echo "expected 2 reminders"; exit 1; }
iso='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}'
grep -Pq "^$iso\tscheduled\tÉvaluez nous!\tArrêtez!! Évaluez temps!\$" "$out/list.txt" ||
  { echo "the rating reminder is not listed as expected"; exit 1; }
grep -Pq "^$iso\tscheduled\tButin!\tTu veux ce butin\?! Alors tu dois le gagner !!\$" "$out/list.txt" ||
  { echo "the loot reminder is not listed as expected"; exit 1; }
# 15 and 22 calendar days after the launch, at the same local time of day.
first=$(cut -f1 "$out/list.txt" | head -1)
second=$(cut -f1 "$out/list.txt" | tail -1)
now=$(date +%s)
for pair in "$first 15" "$second 22"; do
  set -- $pair
  expected=$(date -d "@$now" +%Y-%m-%d)
  want=$(date -d "$expected + $2 days" +%Y-%m-%d)
  [[ ${1:0:10} == "$want" || ${1:0:10} == $(date -d "$want + 1 day" +%Y-%m-%d) ]] ||
    { echo "fire time $1 is not $2 days after today"; exit 1; }
done
# Listing an empty place prints nothing and makes no data folder.
"$game" --reminders --data-dir "$out/nowhere" > "$out/empty.txt"
[[ ! -s "$out/empty.txt" && ! -e "$out/nowhere" ]] || { echo "listing made or found something"; exit 1; }
echo "reminders queued once and listed"
