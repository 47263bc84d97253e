#!/usr/bin/env bash
# Style checks run by `make test`: C++ formatting (clang-format) and constant names, interface formatting
# (Prettier) and the interface's import layering (ESLint).
# Each check is one test case of build/results/style.xml; a check that fails prints what it found.
set -uo pipefail
cd "$(dirname "$0")/.."
out=build/results/style.xml
cases=()
failed=0

check() {
  local name=$1
  shift
  local log
  if log=$("$@" 2>&1); then
    cases+=("<testcase classname=\"style\" name=\"$name\"/>")
  else
    failed=1
    echo "style: $name failed:"
    echo "$log" | head -50
    cases+=("<testcase classname=\"style\" name=\"$name\"><failure message=\"$name\"/></testcase>")
  fi
}

cpp_files() { git ls-files -z '*.cpp' '*.hpp' '*.h' '*.cpp.in' '*.hpp.in'; }
check clang-format bash -c "$(declare -f cpp_files); cpp_files | xargs -0 clang-format --dry-run -Werror"
# Constants with static storage are named kName. This catches the one-line forms (namespace scope, static
# locals and members); `run-clang-tidy -p build/asan` with the root .clang-tidy finds every form.
cpp_constant_names() {
  local hits
  hits=$(cpp_files | grep -zE '^(src|tests|fuzz|bench)/' | xargs -0 grep -nP \
    '^(?:(?:inline|static) )*(?:constexpr|const) (?!auto\b[^=]*\()[^=({\[;]*?\b(?!k[A-Z])[A-Za-z_]\w*\s*(?:=|\{|\[)|^\s+static (?:inline )?(?:constexpr|const) [^=({\[;]*?\b(?!k[A-Z])[A-Za-z_]\w*\s*(?:=|\{|\[)')
  [[ -z $hits ]] || { echo "$hits"; return 1; }
}
check cpp-constant-names bash -c "$(declare -f cpp_files cpp_constant_names); cpp_constant_names"
check prettier bash -c 'cd ui && npx prettier --check --log-level warn .'

# Interface layering: no subsystem imports the shell, platform and common import no subsystem, no
# import cycles (ui/eslint/layers.js).
check eslint-layers bash -c 'cd ui && npx eslint --max-warnings 0 src'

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

mkdir -p "$(dirname "$out")"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<testsuite name="style">'
  printf '%s\n' "${cases[@]}"
  echo '</testsuite>'
} >"$out"
exit $failed
