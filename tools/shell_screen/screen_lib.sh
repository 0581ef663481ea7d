# Helpers of the screen checks of kestrelix, sourced by them: a virtual X server around the
# check, windows found by their titles, screenshots, pixels, and a copy of the program that any
# user may run. Each check runs itself again inside xvfb-run (see run_in_xvfb).

# Re-runs the calling script inside a virtual X server of 1280 x 1024 unless it is there already;
# extra server options go first. Exits 77 (skipped) when a tool is missing.
#   run_in_xvfb "server options" "$0" "$@"
run_in_xvfb() {
  local options=$1 script=$2
  shift 2
  [ "${KX_INSIDE_XVFB:-}" = 1 ] && return 0
  for tool in xvfb-run xdotool xwininfo import; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
  KX_INSIDE_XVFB=1 exec xvfb-run -a -s "$options -screen 0 1280x1024x24" "$script" "$@"
}

# The arguments every check takes: sets program (the kestrelix to run) and out (the output
# folder, made as needed) from $1 and $2.
take_program_and_output() {
  program=$(realpath "${1:?missing path/to/kestrelix}")
  out=${2:?missing output folder}
  mkdir -p "$out"
  out=$(realpath "$out")
}

settle() { sleep "${1:-1.5}"; }

# "WIDTH HEIGHT X Y" of the top-level window with exactly that title (X and Y on the screen),
# or nothing when there is none.
window_geometry() {
  xwininfo -root -tree | grep -F "\"$1\":" | head -n 1 |
    sed -nE 's/.* ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/p'
}

# Waits up to $2 seconds (default 10) for the window titled $1; fails when it does not come.
wait_for_window() {
  local title=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 10))); do
    [ -n "$(window_geometry "$title")" ] && return 0
    sleep 0.1
  done
  echo "no window titled \"$title\" after ${seconds} s"
  xwininfo -root -tree | grep '"' || true
  return 1
}

# Whether the window titled $1 is one of SDL's (it carries the program's class), not a box
# that SDL drew with plain X11 calls.
is_sdl_window() {
  xwininfo -root -tree | grep -F "\"$1\":" | head -n 1 | grep -qF '("kestrelix"'
}

# Waits up to $2 seconds for the background process $1 to end and sets exit_code to its exit
# code; fails when it runs on. (Not in a command substitution: only this shell can wait for it.)
wait_for_exit() {
  local pid=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_code=0
      wait "$pid" || exit_code=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A screenshot of the whole screen into $1.
shot() { import -window root "$1"; echo "screenshot $1"; }

# The share of pixels in the rectangle W x H at X, Y of image $1 that are yellow (the overlay's
# text colour), as a number from 0 to 1.
yellow_share() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -fx 'r > 0.6 && g > 0.6 && b < 0.35' -format '%[fx:mean]' info:
}

# The size "WIDTHxHEIGHT" of image $1.
image_size() { identify -format '%wx%h' "$1"; }

# A copy of program $1 and its effect in folder $2, readable and runnable by any user (the
# build folder may not be); with $3 = with-skull, also a data folder holding the skull.
copy_program() {
  local program=$1 folder=$2 bin
  bin=$(dirname "$program")
  mkdir -p "$folder"
  cp "$program" "$bin/ray_04.fxo" "$folder/"
  if [ "${3:-}" = with-skull ]; then
    local data
    data=$(find "$bin" -maxdepth 1 -type d -name 'kmdata-*' | head -n 1)
    mkdir -p "$folder/$(basename "$data")"
    cp "$data"/skull.* "$folder/$(basename "$data")/"
  fi
  chmod -R a+rX "$folder"
}
