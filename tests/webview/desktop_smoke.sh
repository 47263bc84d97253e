#!/usr/bin/env bash
# The program in a real WebKitGTK window under Xvfb: the window's root shows (painted, and titled after
# the Downloads folder it starts in), a second start hands over and the first process opens
# "venster-1" on the folder it was given, listed in full, and closing every window ends the process with
# code 0. In the first window, real documents chosen with the keyboard show what their readers made of
# them: an auditfile's report, an invoice's data and a scan's thumbnail. The desktop engine lacks features
# the end-to-end tests' browser has, so only this window shows whether those readers run there.
set -euo pipefail
binary=$1
closer=$2
tree=$(cd "$(dirname "$0")/../.." && pwd)
drag_source=${3:-}
work=$(mktemp -d)
source_pid="" xvfb_pid="" app_pid=""
trap 'kill $xvfb_pid 2>/dev/null || true; kill $app_pid 2>/dev/null || true; [ -n "$source_pid" ] && kill $source_pid 2>/dev/null; rm -rf "$work"' EXIT

source "$(dirname "$0")/xvfb.sh"
start_xvfb "$work" 1600x1000x24 || { echo "Xvfb did not start"; exit 1; }
use_private_home "$work"
# Real documents in Downloads, for the user to go through with the keyboard further on. Names and times
# give the same order.
cp "$tree/tests/bookkeeping/fixtures/auditfiles/banana_auditfile_v3.2_nl_20180101_20181231.xaf" \
  "$work/Downloads/banana.xaf"
cp "$tree/ui/src/vat/__scored__/de_awv1_einfach_19pct.pdf" "$work/Downloads/factuur.pdf"
picture() {  # word file
  convert -size 850x1100 xc:white -font DejaVu-Sans-Bold -pointsize 100 -annotate +60+420 "$1" \
    -font DejaVu-Sans -pointsize 40 -annotate +60+560 'Totaal 20,00' -quality 90 "$2"
}
{ picture BON "$work/Downloads/kassabon.jpg" && picture KWITANTIE "$work/kwitantie.jpg" &&
  OMP_THREAD_LIMIT=1 tesseract "$work/kwitantie.jpg" "$work/Downloads/scan" pdf >/dev/null 2>&1; } ||
  { echo "could not make the receipt and the scanned PDF"; exit 1; }
touch -d '2026-03-04 12:00' "$work/Downloads/banana.xaf"
touch -d '2026-03-03 12:00' "$work/Downloads/factuur.pdf"
touch -d '2026-03-02 12:00' "$work/Downloads/kassabon.jpg"
touch -d '2026-03-01 12:00' "$work/Downloads/scan.pdf"
"$binary" >"$work/out" 2>"$work/err" &
app_pid=$!

wait_windows() {  # count
  for _ in $(seq 1200); do
    local n
    n=$( (xdotool search --onlyvisible --name 'Orvalde$' 2>/dev/null || true) | wc -l)
    [ "$n" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "expected $1 window(s)"; cat "$work/err"; return 1
}
wait_windows 1

read_window() {  # window gravity crop name: the text tesseract reads in that part of the window, in $work/name.txt
  rm -f "$work/$4.txt"
  import -window "$1" "$work/$4.png" 2>/dev/null || return 0
  convert "$work/$4.png" -gravity "$2" -crop "$3+0+0" +repage -resize 200% "$work/$4-x2.png" 2>/dev/null || return 0
  # Dark text on light: no second pass over lines read as inverted, which took a fifth of this test's time.
  OMP_THREAD_LIMIT=1 tesseract "$work/$4-x2.png" "$work/$4" -c tessedit_do_invert=0 >/dev/null 2>&1 || true
}

shows() {  # window gravity crop name what pattern...: polls until every pattern is read there, for two minutes
  local window=$1 gravity=$2 crop=$3 name=$4 what=$5 pattern missing=""
  shift 5
  local until=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$until" ]; do
    read_window "$window" "$gravity" "$crop" "$name"
    missing=""
    for pattern in "$@"; do grep -Eq "$pattern" "$work/$name.txt" 2>/dev/null || missing="$missing '$pattern'"; done
    [ -z "$missing" ] && return 0
    sleep 0.5
  done
  echo "$what: not read:$missing; the window showed there:"; cat "$work/$name.txt" 2>/dev/null
  return 1
}

# The page is painted: the window is not one flat colour.
main=$(xdotool search --onlyvisible --name 'Orvalde$' | head -n 1)
painted=no
for _ in $(seq 240); do
  import -window "$main" "$work/shot.png" 2>/dev/null || true
  if [ -f "$work/shot.png" ]; then
    sd=$(convert "$work/shot.png" -format '%[fx:standard_deviation]' info: 2>/dev/null || echo 0)
    if awk "BEGIN{exit !($sd > 0.02)}"; then painted=yes; break; fi
  fi
  sleep 0.5
done
[ "$painted" = yes ] || { echo "the window stayed blank"; cat "$work/err"; exit 1; }

# The root started in Downloads and named the window after it.
wait_title "$main" "Downloads · Orvalde" || { cat "$work/err"; exit 1; }
if [ -n "${OD_SMOKE_SHOT:-}" ]; then
  sleep 1
  import -window "$main" "$OD_SMOKE_SHOT" 2>/dev/null || cp "$work/shot.png" "$OD_SMOKE_SHOT"
fi

# The documents, chosen with the keyboard. The auditfile, first in the folder, shows its report, read by
# the auditfile worker. Down then chooses the invoice PDF, whose data panel shows the amounts read from its
# text by the PDF renderer's worker: net 198,00, VAT 37,62, total 235,62. In the largest icons, a
# photographed receipt and a scanned PDF (a JPEG page, as scanners make them) show their pictures, drawn by
# the thumbnail and PDF workers, not the kind icon left when that fails. Then back to the details.
xdotool windowfocus --sync "$main"
xdotool key Home
shows "$main" NorthEast 36%x70% audit "the auditfile's report" 'Banana' 'XAF 3[.,]2' '91[.,]275[.,]49' ||
  { cat "$work/err"; exit 1; }
xdotool key Down
# The lower right, where the data panel is and the page is not; its labels tell the panel from the page.
shows "$main" SouthEast 36%x42% invoice "the invoice's data panel (net 198,00, VAT 37,62, total 235,62)" \
  'Excl[.,]? btw' 'Totaal incl' '198[.,]00' '37[.,]62' '235[.,]62' || { cat "$work/err"; exit 1; }
xdotool key ctrl+shift+1
shows "$main" NorthWest 62%x100% tiles "the receipt's and the scan's thumbnails" \
  '(^|[^A-Za-z])BON([^A-Za-z]|$)' 'KWITANTIE' || { cat "$work/err"; exit 1; }
xdotool key ctrl+shift+6

# A file dragged in from another program onto the pane is copied into the folder it shows.
if [ -n "$drag_source" ]; then
  mkdir -p "$work/elders"
  echo "%PDF-1.4" >"$work/elders/offerte.pdf"
  "$drag_source" "$work/elders/offerte.pdf" >/dev/null 2>&1 &
  source_pid=$!
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^sleepbron$' >/dev/null 2>&1 && break; sleep 0.1; done
  eval "$(xdotool getwindowgeometry --shell "$main")"
  target_x=$((X + WIDTH / 2 - 150)); target_y=$((Y + HEIGHT / 2))
  xdotool mousemove 20 20 mousedown 1
  for step in 30 60 120 240; do xdotool mousemove $((step)) $((step)); sleep 0.1; done
  for step in 1 2 3 4 5; do xdotool mousemove $((target_x - 50 + step * 10)) "$target_y"; sleep 0.15; done
  xdotool mouseup 1
  for _ in $(seq 200); do [ -f "$work/Downloads/offerte.pdf" ] && break; sleep 0.1; done
  [ -f "$work/Downloads/offerte.pdf" ] || { echo "the dropped file was not copied"; cat "$work/err"; exit 1; }
  kill "$source_pid" 2>/dev/null || true
  source_pid=""
fi

# A second start with a folder of 3,000 files hands over and exits 0; the first opens a second window on
# that folder, whose listing arrives in pieces and is shown in full: the count reads "3.000 items", with
# no mark of more arriving and no error.
mkdir "$work/groot"
(cd "$work/groot" && seq -f 'regel-%05g.txt' 3000 | xargs touch)
timeout 120 "$binary" "$work/groot" >"$work/out2" 2>"$work/err2" ||
  { echo "second start failed: $?"; cat "$work/err2"; exit 1; }
wait_windows 2
big=$(wait_window '^groot · Orvalde$') || { echo "no window on the large folder"; cat "$work/err"; exit 1; }
counted=no
for _ in $(seq 60); do
  # Only the bar at the top, where the count is: reading the whole window takes long on a loaded machine.
  read_window "$big" North 100%x16% big
  if grep -Eq '(^|[^0-9.])3[.,]000 items' "$work/big.txt" && ! grep -q '000 items…' "$work/big.txt"; then
    counted=yes; break
  fi
  sleep 0.5
done
[ "$counted" = yes ] || {
  echo "the large folder did not show \"3.000 items\""; head -40 "$work/big.txt" 2>/dev/null
  cat "$work/err"; exit 1
}

# Closing every window ends the process with code 0.
"$closer" $(xdotool search --name 'Orvalde$')
for _ in $(seq 600); do kill -0 $app_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $app_pid 2>/dev/null; then echo "still running after the windows closed"; exit 1; fi
set +e
wait $app_pid
code=$?
set -e
[ "$code" -eq 0 ] || { echo "exit code $code"; cat "$work/err"; exit 1; }
echo "desktop smoke test passed"
