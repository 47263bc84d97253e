#!/usr/bin/env bash
# The install package as a user meets it, in a throw-away home: the install script writes a menu entry
# that desktop-file-validate accepts, bank statements (MT940) and auditfiles get their file types with
# Orvalde as their program, and the icons are there at every size; the program starts from its menu
# entry under Xvfb on the statement's folder, and its window carries the icon; an update package put in
# place by the update service brings its changed entry and icon, and the entry still starts it; and
# --uninstall leaves the home as it was, but for the program's own data, which stays on purpose.
set -euo pipefail
package=$1
closer=$2
apply_update=$3
work=$(mktemp -d)
xvfb_pid="" app_pid=""
# The programs this test started are the ones with a window on its own display.
cleanup() {
  local w
  for w in $(xdotool search --name 'Orvalde$' 2>/dev/null || true); do
    kill "$(xdotool getwindowpid "$w" 2>/dev/null)" 2>/dev/null || true
  done
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  kill $xvfb_pid 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/xvfb.sh"
start_xvfb "$work" 1600x1000x24 || { echo "Xvfb did not start"; exit 1; }
home=$work/thuis
mkdir -p "$home"
use_private_home "$home"
export XDG_DATA_DIRS=/usr/local/share:/usr/share
# xdg-mime asks the desktop's own tools when it recognises one; here it reads the standard files.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
data=$home/.local/share
id=$(basename "$package"/share/applications/*.desktop .desktop)
mkdir "$home/Bank"
printf ':20:STARTUMS\r\n:25:NL91ABNA0417164300\r\n' >"$home/Bank/afschrift.sta"
printf '<?xml version="1.0"?>\n<auditfile/>\n' >"$home/Bank/boekjaar.xaf"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every name, kind and content below the home (its run folder is the session's, not the home's).
snapshot() {
  (cd "$home" && find . -mindepth 1 -path ./run -prune -o \( -type f -printf '%p f ' -exec sha256sum {} \; \) \
    -o ! -type f -printf '%p %y\n' | sort)
}
snapshot >"$work/before"

# The program from its menu entry, opening a statement as a file manager does; prints the window id once
# its page shows the statement's folder.
launch() {
  gtk-launch "$id" "$home/Bank/afschrift.sta" >"$work/launch" 2>&1 || fail "gtk-launch: $(cat "$work/launch")"
  local win
  win=$(wait_window 'Orvalde$') || fail "no window from the menu entry"
  wait_title "$win" "Bank · Orvalde" >/dev/null || fail "the window did not open the statement's folder"
  echo "$win"
}

close_all() {
  app_pid=$(xdotool getwindowpid "$1")
  "$closer" $(xdotool search --name 'Orvalde$')
  for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || { app_pid=""; return 0; }; sleep 0.1; done
  fail "the program still runs after its windows closed"
}

validate_entry() {
  local out
  out=$(desktop-file-validate "$data/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
}

# --- install ---
"$package/install.sh" >"$work/install.out" 2>&1 || { cat "$work/install.out"; fail "install.sh"; }
grep -q "menu-item: *$data/applications/$id.desktop" "$work/install.out" ||
  fail "the report names no menu entry"
[ -x "$data/orvalde/orvalde" ] || fail "no program in the install folder"
validate_entry
grep -qxF "Exec=\"$data/orvalde/orvalde\" %F" "$data/applications/$id.desktop" ||
  fail "Exec: $(grep ^Exec= "$data/applications/$id.desktop")"

# The file types, as file managers see them, and Orvalde the program for them.
for f in afschrift.sta:application/x-mt940 boekjaar.xaf:application/x-xaf; do
  type=$(gio info -a standard::content-type "$home/Bank/${f%%:*}" | sed -n 's/.*standard::content-type: //p')
  [ "$type" = "${f#*:}" ] || fail "${f%%:*} has type '$type'"
  default=$(xdg-mime query default "$type")
  [ "$default" = "$id.desktop" ] || fail "the default for $type is '$default'"
done

for size in 32 128 256; do
  png=$data/icons/hicolor/${size}x${size}/apps/$id.png
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size} px icon"
done
[ -f "$data/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

# A data folder whose name needs quoting in the entry: the entry stays valid.
odd="$work/gegevens van \"Jan\" \$HOME 100%"
XDG_DATA_HOME=$odd "$package/install.sh" >/dev/null 2>&1 || fail "install.sh into '$odd'"
out=$(desktop-file-validate "$odd/applications/$id.desktop" 2>&1) || fail "quoted entry: $out"
[ -z "$out" ] || fail "quoted entry: $out"
XDG_DATA_HOME=$odd "$odd/orvalde/install.sh" --uninstall >/dev/null 2>&1 || fail "--uninstall from '$odd'"
[ ! -e "$odd" ] || fail "--uninstall left $(find "$odd" | head -n 3)"

# --- started from the menu entry, with the program's icon and the entry's window class ---
win=$(launch)
xprop -id "$win" WM_CLASS | grep -q "\"$id\"" || fail "window class: $(xprop -id "$win" WM_CLASS)"
# The window's icon is the installed one: the largest image the window offers matches the 256 px icon.
xprop -id "$win" -notype 32c _NET_WM_ICON >"$work/wm-icon"
convert "$data/icons/hicolor/256x256/apps/$id.png" -depth 8 rgba:"$work/icon256.rgba"
python3 - "$work/wm-icon" "$work/icon256.rgba" <<'EOF' || fail "the window's icon is not the program's"
import sys
values = [int(v) for v in open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()]
icons, i = {}, 0
while i + 2 <= len(values):
    w, h = values[i], values[i + 1]
    icons[w] = values[i + 2:i + 2 + w * h]
    i += 2 + w * h
assert 256 in icons, sorted(icons)
want = open(sys.argv[2], "rb").read()
diff = 0
for p, argb in enumerate(icons[256]):
    got = [(argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255]
    diff = max(diff, max(abs(a - b) for a, b in zip(got, want[p * 4:p * 4 + 4])))
assert diff <= 8, diff
EOF
close_all "$win"

# --- an update package, as the update service installs it, with a changed icon and entry ---
# Linked, not copied (the program is large); the changed files are written anew, never through a link.
cp -RL --link "$package" "$work/nieuw"
icon32=$work/nieuw/share/icons/hicolor/32x32/apps/$id.png
rm "$icon32"
convert "$package/share/icons/hicolor/32x32/apps/$id.png" -negate "$icon32"
comment="Comment=Nieuwe versie: facturen en bankafschriften verwerken"
sed -i "s/^Comment=.*/$comment/" "$work/nieuw/share/applications/$id.desktop"
tar -C "$work/nieuw" --hard-dereference -cf "$work/update.tar" .
"$apply_update" "$work/update.tar" "$data/orvalde" || fail "the update did not install"
cmp -s "$work/nieuw/share/icons/hicolor/32x32/apps/$id.png" "$data/icons/hicolor/32x32/apps/$id.png" ||
  fail "the update's icon was not installed"
grep -qxF "$comment" "$data/applications/$id.desktop" ||
  fail "the update's entry was not installed"
validate_entry
win=$(launch)
close_all "$win"

# --- removed: the home as before, but for the program's own data ---
"$data/orvalde/install.sh" --uninstall >"$work/uninstall.out" 2>&1 ||
  { cat "$work/uninstall.out"; fail "--uninstall"; }
grep -qF "blijven staan in $data/$id" "$work/uninstall.out" || fail "the report does not say where the data stays"
snapshot | grep -v -e "^\./\.local/share/$id[/ ]" -e "^\./\.cache/$id[/ ]" \
  -e '^\./\.local d$' -e '^\./\.local/share d$' -e '^\./\.cache d$' >"$work/after" || true
diff "$work/before" "$work/after" || fail "--uninstall left the home changed"
echo "install smoke test passed"
