#!/usr/bin/env bash
# Installs Orvalde for this user, without administrator rights, like any desktop program: the program
# folder where updates later replace it, a menu entry, the icons in the hicolor theme and the file types
# of bank statements (MT940) and auditfiles (XAF). It lives in the release package beside the program, and
# `make install` runs the copy the build makes.
#
#   install.sh               installeren, of een geïnstalleerde versie vervangen
#   install.sh --uninstall   alles verwijderen wat de installatie neerzette (je eigen gegevens blijven)
#   install.sh --refresh     na een update, door het programma zelf: menu-item, pictogrammen, bestandstypen
#
# Everything goes below $XDG_DATA_HOME (~/.local/share): the program in orvalde/, the entry in
# applications/, the icons in icons/hicolor/, the file types in mime/packages/.
set -euo pipefail
umask 022

die() {
  echo "Orvalde installeren: $*" >&2
  exit 1
}

mode=install
case "${1:-}" in
  '') ;;
  --uninstall) mode=uninstall ;;
  --refresh) mode=refresh ;;
  *)
    echo "Gebruik:" >&2
    sed -n '7,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
[ $# -le 1 ] || die "één optie tegelijk"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
[ -n "${HOME:-}" ] && [ -d "$HOME" ] || die "de thuismap (HOME) ontbreekt"
data=${XDG_DATA_HOME:-}
[[ "$data" == /* ]] || data=$HOME/.local/share # the standard ignores a relative value
program_dir=$data/orvalde
exe=$program_dir/orvalde
staging=""

# The application identifier names the entry, the icons and the file-type package; the package's own
# entry carries it.
app_id() {
  local entries=("$1"/share/applications/*.desktop)
  [ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || return 1
  basename "${entries[0]}" .desktop
}

# Removes the folders we may have made, from the deepest up, as long as they are empty.
remove_empty() {
  local d
  for d in "$@"; do
    while [[ "$d" == "$data" || "$d" == "$data"/* || ("$data" == "$HOME"/* && "$d" == "$HOME"/*) ]]; do
      rmdir "$d" 2>/dev/null || break
      d=$(dirname "$d")
    done
  done
}

# An Exec argument: quoted, with the characters the desktop entry standard escapes inside quotes, then
# the string escapes of the file itself, and % doubled.
exec_quote() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  s="\"$s\""
  s=${s//\\/\\\\}
  printf '%s' "${s//%/%%}"
}

refresh_caches() {
  if command -v update-mime-database >/dev/null && [ -d "$data/mime/packages" ]; then
    update-mime-database "$data/mime" >/dev/null 2>&1 || echo "Let op: update-mime-database mislukte" >&2
  fi
  if command -v update-desktop-database >/dev/null && [ -d "$data/applications" ]; then
    update-desktop-database "$data/applications" >/dev/null 2>&1 ||
      echo "Let op: update-desktop-database mislukte" >&2
  fi
  # A cache the user made would hide new icons; without one the desktop reads the folders.
  if [ -f "$data/icons/hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -f -q "$data/icons/hicolor" >/dev/null 2>&1 || true
  fi
}

# Menu entry, icons and file types from the installed program folder.
integrate() {
  local id=$1 entry=$data/applications/$1.desktop f rel target tmp
  [[ "$exe" != *$'\n'* ]] || die "de installatiemap bevat een regeleinde in zijn naam"
  mkdir -p "$data/applications"
  tmp=$(mktemp "$data/applications/.$id.XXXXXX")
  # TryExec is a plain string value; Exec is quoted as a command line.
  local try=${exe//\\/\\\\}
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      TryExec=@TRYEXEC@) line="TryExec=$try" ;;
      Exec=@EXEC@*) line="Exec=$(exec_quote "$exe")${line#Exec=@EXEC@}" ;;
    esac
    printf '%s\n' "$line"
  done <"$program_dir/share/applications/$id.desktop" >"$tmp"
  chmod 644 "$tmp"
  mv -f "$tmp" "$entry"
  echo "  menu-item:     $entry"
  while IFS= read -r -d '' f; do
    rel=${f#"$program_dir/share/"}
    target=$data/$rel
    mkdir -p "$(dirname "$target")"
    install -m 644 "$f" "$target.nieuw"
    mv -f "$target.nieuw" "$target"
    if [[ "$rel" == icons/* ]]; then echo "  pictogram:     $target"; else echo "  bestandstypen: $target"; fi
  done < <(find "$program_dir/share/icons" "$program_dir/share/mime" -type f -print0 | sort -z)
  refresh_caches
}

install_program() {
  local id
  id=$(app_id "$here") || die "$here is geen installatiepakket van Orvalde (share/applications ontbreekt)"
  [ -f "$here/orvalde" ] && [ -x "$here/orvalde" ] || die "het programma ontbreekt in $here"
  if [ "$here" != "$(cd "$program_dir" 2>/dev/null && pwd -P)" ]; then
    if [ -e "$program_dir" ] && [ ! -x "$program_dir/orvalde" ]; then
      die "$program_dir bestaat al en is geen installatie van Orvalde; er is niets veranderd"
    fi
    mkdir -p "$data"
    # Copied whole beside the old version, then swapped in: an interrupted copy leaves the old one.
    local old
    staging=$(mktemp -d "$data/.orvalde.nieuw-XXXXXX")
    trap 'rm -rf "$staging"' EXIT
    cp -R --preserve=mode,timestamps "$here/." "$staging/"
    chmod 755 "$staging"
    if [ -e "$program_dir" ]; then
      old=$(mktemp -d "$data/.orvalde.oud-XXXXXX")
      mv "$program_dir" "$old/"
      mv "$staging" "$program_dir"
      rm -rf "$old"
    else
      mv "$staging" "$program_dir"
    fi
    trap - EXIT
  fi
  echo "Orvalde is geïnstalleerd:"
  echo "  programma:     $program_dir"
  integrate "$id"
  echo "Start Orvalde uit het menu (Kantoor) of met $exe."
}

# After an update: only when this folder is the installed one and its menu entry is there.
refresh() {
  local id
  id=$(app_id "$here") || exit 0
  [ "$here" = "$(cd "$program_dir" 2>/dev/null && pwd -P)" ] || exit 0
  [ -f "$data/applications/$id.desktop" ] || exit 0
  echo "Orvalde is bijgewerkt:"
  integrate "$id"
}

uninstall() {
  local id="" f removed=()
  id=$(app_id "$program_dir" 2>/dev/null || app_id "$here" 2>/dev/null) || id=""
  [ -n "$id" ] || die "Orvalde is niet geïnstalleerd in $program_dir"
  echo "Orvalde wordt verwijderd:"
  for f in "$data/applications/$id.desktop" "$data/mime/packages/$id.xml" \
    "$data"/icons/hicolor/*/apps/"$id".png "$data"/icons/hicolor/*/apps/"$id".svg; do
    [ -e "$f" ] || continue
    rm -f "$f"
    removed+=("$(dirname "$f")")
    echo "  verwijderd:    $f"
  done
  refresh_caches
  # The caches are made from the files in these folders; where none of those is left, the cache goes too.
  if [ -d "$data/mime" ] && [ -z "$(find "$data/mime/packages" -type f 2>/dev/null | head -n 1)" ]; then
    rm -rf "$data/mime"
  fi
  if [ -d "$data/applications" ] && [ -z "$(find "$data/applications" -name '*.desktop' | head -n 1)" ]; then
    rm -f "$data/applications/mimeinfo.cache"
  fi
  for f in "$program_dir" "$program_dir.vorige" "$data"/.orvalde.nieuw-* "$data"/.orvalde.oud-*; do
    [ -e "$f" ] || continue
    rm -rf "$f"
    removed+=("$data")
    echo "  verwijderd:    $f"
  done
  remove_empty "${removed[@]}" "$data/applications" "$data/mime" "$data/icons/hicolor" "$data"
  [ ${#removed[@]} -gt 0 ] || echo "  er was niets van Orvalde geïnstalleerd"
  if [ -d "$data/$id" ]; then
    echo "Je eigen gegevens (statussen, instellingen, wisselkoersen) blijven staan in $data/$id."
  fi
}

case $mode in
  install) install_program ;;
  refresh) refresh ;;
  uninstall) uninstall ;;
esac
