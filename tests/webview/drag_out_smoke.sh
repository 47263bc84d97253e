#!/usr/bin/env bash
# Files dragged out of the real WebKitGTK window under Xvfb reach another program: a row of the file list
# is pressed, the pointer leaves the window with the button held and is released over a small GTK drop
# target, which must receive the file's URI as text/uri-list, percent-encoded, naming the file on disk,
# while the page's drag image follows the pointer.
# Skipped (code 77) when no display server can start.
set -euo pipefail
binary=$1
target=$2
work=$(mktemp -d)
xvfb_pid="" app_pid="" target_pid=""
trap 'xdotool mouseup 1 2>/dev/null || true; for p in $target_pid $app_pid $xvfb_pid; do kill $p 2>/dev/null || true; done; rm -rf "$work"' EXIT

source "$(dirname "$0")/xvfb.sh"
# Wide enough for the drop target left of the centred window.
start_xvfb "$work" 2400x1100x24 || { echo "SKIPPED: no display server (Xvfb) could start"; exit 77; }
use_private_home "$work"
# Enough rows to fill the pane, so the point pressed is always on a row. Names with a space, a "#" and a
# character outside ASCII, which the URI must escape.
for i in $(seq -w 1 60); do echo "%PDF-1.4" >"$work/Downloads/factuur #$i €.pdf"; done

"$binary" >"$work/out" 2>"$work/err" &
app_pid=$!
"$target" "$work/dropped" >/dev/null 2>&1 &
target_pid=$!
main=$(wait_window 'Orvalde$') || { echo "no window"; cat "$work/err"; exit 1; }
wait_window '^sleepdoel$' >/dev/null || { echo "no drop target"; exit 1; }
wait_title "$main" "Downloads · Orvalde" || { cat "$work/err"; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$main")"
row_x=$((X + WIDTH / 2 - 150)) row_y=$((Y + HEIGHT / 2))
# The list may still be loading when the first press comes: a press that starts no drag is let go and
# tried again. A drag has started once the target has seen it pass over.
for attempt in $(seq 20); do
  echo "press $attempt"
  xdotool mousemove "$row_x" "$row_y" mousedown 1
  # Inside the list first, until the page has seen a move there: while the page is busy the view keeps
  # only the latest move, and a move already outside the list starts no drag.
  for _ in $(seq 20); do
    xdotool mousemove $((row_x - 20)) "$row_y" mousemove $((row_x - 30)) "$row_y"
    sleep 0.05
  done
  # Out of the window, onto the target; each move is a new motion for the system drag.
  for _ in $(seq 60); do
    for x in 140 150; do xdotool mousemove "$x" 150; done
    [ -f "$work/dropped.over" ] && break
    sleep 0.1
  done
  [ -f "$work/dropped.over" ] && break
  xdotool mouseup 1
  sleep 0.5
done
[ -f "$work/dropped.over" ] || { echo "no drag reached the drop target"; cat "$work/err"; exit 1; }
# The page's drag image hangs at the pointer over the target's flat background.
import -window root -crop 64x64+150+150 "$work/image.png"
sd=$(convert "$work/image.png" -format '%[fx:standard_deviation]' info:)
awk "BEGIN{exit !($sd > 0.05)}" || { echo "no drag image at the pointer"; exit 1; }
xdotool mouseup 1
for _ in $(seq 300); do [ -f "$work/dropped" ] && break; sleep 0.1; done
[ -f "$work/dropped" ] || { echo "the drop target received nothing"; cat "$work/err"; exit 1; }

cat "$work/dropped"
uri=$(grep -m1 '^file://' "$work/dropped" | tr -d '\r')
name=$(grep -m1 '^name: ' "$work/dropped" | sed 's/^name: //')
[[ $uri =~ ^file://.*/Downloads/factuur%20%23[0-9]{2}%20%E2%82%AC\.pdf$ ]] || { echo "URI: $uri"; exit 1; }
[[ $name == "$work/Downloads/factuur #"[0-9][0-9]" €.pdf" ]] || { echo "name: $name"; exit 1; }
# A drag out copies: the file is still where it was.
[ -f "$name" ] || { echo "the dragged file is gone"; exit 1; }
echo "drag-out smoke test passed"
