#!/bin/sh
# System calls per copied file: one copy of the transfer bench's tree by the engine and one by `cp -r`,
# each counted by `strace -c -f` (the engine's threads included). Usage:
#   bench/transfer_syscalls.sh [FOLDER] [MIB]
# FOLDER holds the tree and both copies (default the temporary folder; a tmpfs shows the calls without the
# disk's waits), MIB its size (default 1024).
set -eu
bench=${OD_TRANSFER_BENCH:-build/bench/transfer_bench}
parent=${1:-${TMPDIR:-/tmp}}
mib=${2:-1024}
work=$(mktemp -d "$parent/od-transfer-syscalls-XXXXXX")
trap 'rm -rf -- "$work"' EXIT INT TERM
"$bench" --tree "$work" "$mib"
files=$(find "$work/Administratie" -type f | wc -l)
mkdir "$work/ours" "$work/cp"
strace -c -f -o "$work/ours.txt" "$bench" --copy "$work/Administratie" "$work/ours" >/dev/null
strace -c -f -o "$work/cp.txt" cp -r "$work/Administratie" "$work/cp/"
echo "$files files on $(stat -f -c %T "$work"); calls per file (all calls / files), ours and cp -r:"
# strace -c lines: % time, seconds, usecs/call, calls, [errors,] syscall.
awk -v files="$files" '
  FNR == 1 { side++ }
  $1 ~ /^[0-9.]+$/ && $NF != "total" { calls[$NF, side] = $4; names[$NF] = 1; sum[side] += $4 }
  END {
    printf "%-20s %10s %10s\n", "call", "ours", "cp -r"
    printf "%-20s %10.2f %10.2f\n", "(all)", sum[1] / files, sum[2] / files
    for (n in names) printf "%-20s %10.2f %10.2f\n", n, calls[n, 1] / files, calls[n, 2] / files | "sort -k2 -nr"
    close("sort -k2 -nr")
  }' "$work/ours.txt" "$work/cp.txt"
