#!/usr/bin/env bash
# Style checks run by `make test`: C++ formatting (clang-format), constant names and include layering,
# interface formatting (Prettier), types (tsc), import layering and cycles (ESLint) and the interface's
# figures. Each check is one test case of build/results/style.xml; a check that fails prints what it found.
set -uo pipefail
cd "$(dirname "$0")/.."
out=build/results/style.xml
cases=()
failed=0

record_pass() { cases+=("<testcase classname=\"style\" name=\"$1\"/>"); }
record_failure() {
  failed=1
  cases+=("<testcase classname=\"style\" name=\"$1\"><failure message=\"$1\"/></testcase>")
}

# The checks are mostly single-threaded: they run side by side and are reported in the order they were
# started.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
names=()
check() {
  local name=$1
  shift
  names+=("$name")
  ("$@" >"$logs/$name.log" 2>&1; echo $? >"$logs/$name.status") &
}

cpp_files() { git ls-files -z '*.cpp' '*.hpp' '*.h' '*.cpp.in' '*.hpp.in'; }
check clang-format bash -c "$(declare -f cpp_files); cpp_files | xargs -0 clang-format --dry-run -Werror"
# Constants with static storage are named kName. This catches the one-line forms (namespace scope, static
# locals and members); `run-clang-tidy -p build/asan` with the root .clang-tidy finds every form
# (in a tree configured with -DOD_PCH=OFF or ccache: clang cannot read GCC's precompiled header).
cpp_constant_names() {
  local hits
  hits=$(cpp_files | grep -zE '^(src|tests|fuzz|bench)/' | xargs -0 grep -nP \
    '^(?:(?:inline|static) )*(?:constexpr|const) (?!auto\b[^=]*\()[^=({\[;]*?\b(?!k[A-Z])[A-Za-z_]\w*\s*(?:=|\{|\[)|^\s+static (?:inline )?(?:constexpr|const) [^=({\[;]*?\b(?!k[A-Z])[A-Za-z_]\w*\s*(?:=|\{|\[)')
  [[ -z $hits ]] || { echo "$hits"; return 1; }
}
check cpp-constant-names bash -c "$(declare -f cpp_files cpp_constant_names); cpp_constant_names"
check prettier bash -c 'cd ui && npx prettier --check --log-level warn .'

check typescript bash -c 'cd ui && npx tsc --noEmit'
# Interface layering: each folder of ui/src imports only what its layer allows, and a folder without a
# layer fails (ui/eslint/layerTable.js); no module import cycles (ui/eslint/noCycle.js).
check eslint-layers bash -c 'cd ui && npx eslint --max-warnings 0 src'
# The interface's shape, printed each run: folder imports, upward imports, folder cycles, the imports
# between subsystems with their reasons, the largest function and the longest files.
check ui-figures bash -c 'cd ui && node eslint/figures.js'

# C++ layering: a subsystem includes only common/, platform/ and its own folder; common/ includes nothing
# else, platform/ only common/, webview/ only common/ and platform/. The shell wires everything together.
cpp_layers() {
  local status=0 file top allowed inc
  while IFS= read -r -d '' file; do
    [[ -f $file ]] || continue
    top=${file#*/}
    top=${top%%/*}
    case $top in
      shell | *.cpp | *.hpp | *.md) continue ;;
      common) allowed="common" ;;
      platform) allowed="common platform" ;;
      webview) allowed="common platform webview" ;;
      *) allowed="common platform $top" ;;
    esac
    while IFS= read -r inc; do
      if [[ " $allowed " != *" $inc "* ]]; then
        echo "$file includes $inc/"
        status=1
      fi
    done < <(sed -n 's,^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)/.*,\1,p' "$file" | sort -u)
  done < <(git ls-files -z --cached --others --exclude-standard 'src/*' 'tests/*' | grep -zE '\.(cpp|hpp|h)$')
  return $status
}
check cpp-layers cpp_layers

wait
for name in "${names[@]}"; do
  if [[ $name == ui-figures ]]; then
    cat "$logs/$name.log"
  fi
  if [[ $(cat "$logs/$name.status") == 0 ]]; then
    record_pass "$name"
  else
    echo "style: $name failed:"
    [[ $name == ui-figures ]] || head -50 "$logs/$name.log"
    record_failure "$name"
  fi
done

mkdir -p "$(dirname "$out")"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<testsuite name="style">'
  printf '%s\n' "${cases[@]}"
  echo '</testsuite>'
} >"$out"
exit $failed
