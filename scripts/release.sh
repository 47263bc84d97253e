#!/usr/bin/env bash
# Makes a release the update service accepts: the per-user install folder packed as tar.gz (the build's
# package folder build/package: the program, install.sh, its menu entry, icons and file types), its minisign
# signature (prehashed, minisign's default) made with the caller's secret key, and the update manifest
# (latest.json) that points at the package. The package is checked against the public key before the
# manifest is written, so a release signed with the wrong key never leaves this script.
#
#   scripts/release.sh --version 2.2.0 --install-dir DIR --secret-key FILE --public-key FILE \
#                      --base-url https://HOST/updates --out DIR [--notes FILE] [--date ISO-8601] \
#                      [--platform linux-x86_64] [--program orvalde]
#
# The secret key never has to be in the source tree; an encrypted key asks for its password (on the
# terminal, or read from standard input). The program must be built with OD_UPDATE_PUBKEY set to the
# Base64 of the public key file (printed at the end). Upload the package, then latest.json, to base-url.
set -euo pipefail

die() {
  echo "release: $*" >&2
  exit 1
}

usage() {
  sed -n '8,10p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

version='' install_dir='' secret_key='' public_key='' base_url='' out='' notes='' date='' program=orvalde
case "$(uname -m)" in
  aarch64 | arm64) platform=linux-aarch64 ;;
  *) platform=linux-x86_64 ;;
esac
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --version) version=$2 ;;
    --install-dir) install_dir=$2 ;;
    --secret-key) secret_key=$2 ;;
    --public-key) public_key=$2 ;;
    --base-url) base_url=$2 ;;
    --out) out=$2 ;;
    --notes) notes=$2 ;;
    --date) date=$2 ;;
    --platform) platform=$2 ;;
    --program) program=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$version" ] && [ -n "$install_dir" ] && [ -n "$secret_key" ] && [ -n "$public_key" ] &&
  [ -n "$base_url" ] && [ -n "$out" ] || usage

command -v minisign >/dev/null || die "minisign is not installed"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] ||
  die "version '$version' is not a semantic version (such as 2.2.0)"
[[ "$platform" =~ ^[a-z0-9_-]+$ ]] || die "platform '$platform' is not a platform key"
# The update service fetches only https, or plain http from this machine itself (tests, a local mirror).
[[ "$base_url" =~ ^https://[^/?#@]+(/[^?#]*)?$ || "$base_url" =~ ^http://(127\.[0-9.]+|\[::1\])(:[0-9]+)?(/[^?#]*)?$ ]] ||
  die "base URL '$base_url' must be https (or http to 127.0.0.1 or [::1]), without query or user"
[ -d "$install_dir" ] || die "install folder '$install_dir' does not exist"
[ -f "$install_dir/$program" ] && [ -x "$install_dir/$program" ] ||
  die "install folder '$install_dir' has no executable '$program'"
# The package installs itself on a new machine, and the updater lets it refresh the desktop entry.
[ -f "$install_dir/install.sh" ] && [ -x "$install_dir/install.sh" ] ||
  die "install folder '$install_dir' has no executable install.sh (the build's package folder has one)"
[ -f "$secret_key" ] || die "secret key '$secret_key' does not exist"
[ -f "$public_key" ] || die "public key '$public_key' does not exist"
[ -z "$notes" ] || [ -f "$notes" ] || die "notes file '$notes' does not exist"
[ -n "$date" ] || date=$(date -u +%Y-%m-%dT%H:%M:%SZ)

# The updater unpacks files, folders and symbolic links only.
odd=$(find "$install_dir" ! -type f ! -type d ! -type l -print -quit)
[ -z "$odd" ] || die "install folder holds something other than files, folders and links: $odd"

file="$program-$version-$platform.tar.gz"
mkdir -p "$out"
for f in "$file" "$file.minisig" latest.json; do
  [ ! -e "$out/$f" ] || die "'$out/$f' exists already; nothing was written"
done

work=$(mktemp -d "$out/.release-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Hard links are stored as files: the updater takes no link entries.
tar --sort=name --owner=0 --group=0 --numeric-owner --hard-dereference -C "$install_dir" -cf - . |
  gzip -9n >"$work/$file"
minisign -S -s "$secret_key" -m "$work/$file" -x "$work/$file.minisig" \
  -t "$program $version $platform $file" >/dev/null
minisign -V -q -p "$public_key" -m "$work/$file" -x "$work/$file.minisig" ||
  die "the signature does not verify with '$public_key': is it the secret key's own public key?"

/usr/bin/python3 - "$work" "$file" "$version" "$platform" "${base_url%/}/$file" "$date" "$notes" <<'EOF'
import base64, json, sys
work, file, version, platform, url, date, notes = sys.argv[1:]
with open(f"{work}/{file}.minisig", "rb") as f:
    signature = base64.b64encode(f.read()).decode()
manifest = {"version": version, "pub_date": date,
            "platforms": {platform: {"url": url, "signature": signature}}}
if notes:
    with open(notes, encoding="utf-8") as f:
        manifest["notes"] = f.read().strip()
with open(f"{work}/latest.json", "w", encoding="utf-8") as f:
    json.dump(manifest, f, ensure_ascii=False, indent=2)
    f.write("\n")
EOF

# The manifest last: a half-made release never names a package that is not there.
mv -n "$work/$file" "$work/$file.minisig" "$out/"
mv -n "$work/latest.json" "$out/"
echo "release: $out/$file, $out/$file.minisig and $out/latest.json"
echo "release: build setting OD_UPDATE_PUBKEY=$(base64 -w0 "$public_key")"
