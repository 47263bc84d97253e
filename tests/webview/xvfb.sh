# Sourced by the desktop tests: start_xvfb WORK SCREEN starts Xvfb, sets DISPLAY and xvfb_pid, and
# returns 1 when no display server could start.
# Xvfb picks a free display itself and names it once it takes connections: a number chosen here could be
# taken by another run between the look and the start, and the two would share a screen.
start_xvfb() {
  local work=$1 screen=$2
  command -v Xvfb >/dev/null 2>&1 || return 1
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# A home of its own for the program, with its Downloads folder (where it starts).
use_private_home() {
  local work=$1
  export HOME=$work XDG_RUNTIME_DIR=$work/run ASAN_OPTIONS=detect_leaks=0
  # The update check must not leave this machine: it meets a closed loopback port.
  export ORVALDE_UPDATE_URL=http://127.0.0.1:9/updates/latest.json
  unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME WAYLAND_DISPLAY
  mkdir -m 700 "$work/run"
  mkdir -p "$work/Downloads"
}

# wait_title WINDOW TITLE: 1 when the window's title does not become TITLE.
wait_title() {
  local title=""
  for _ in $(seq 240); do
    title=$(xdotool getwindowname "$1" 2>/dev/null || true)
    [ "$title" = "$2" ] && return 0
    sleep 0.25
  done
  echo "window title: '$title'"
  return 1
}

# wait_window NAME-REGEX: the first visible window of that name, printed; 1 when none shows.
wait_window() {
  local id
  for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
