#!/usr/bin/env bash
# The warning box of a failed start, as a teacher meets it: kestrelix without its data folder
# fails on the first frame, shows the box over its window, writes the log entry only once the
# box is gone, and ends with the code of a failed run. Three desktops:
#   bare     no window manager: our own box, dismissed with Return (the pointer far away, so
#            only the keyboard focus that the box took can bring the key to it)
#   managed  a window manager (evilwm): SDL's box, dismissed with Return
#   no-fonts a window manager, but no X core fonts and no zenity, so SDL's box cannot show:
#            our own box, dismissed with a click on OK
#   box_screen.sh bare|managed|no-fonts path/to/kestrelix output-folder
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail
source "$(dirname "$0")/screen_lib.sh"

desktop=${1:?usage: box_screen.sh bare|managed|no-fonts path/to/kestrelix output-folder}
take_program_and_output "${@:2}"
case "$desktop" in
  bare | managed) server_options='' ;;
  no-fonts) server_options='-fp built-ins' ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac
if [ "$desktop" != bare ]; then
  command -v evilwm >/dev/null || { echo "evilwm missing: skipped"; exit 77; }
fi
run_in_xvfb "$server_options" "$0" "$desktop" "$program" "$out"

work=$out/$desktop
rm -rf "$work"
copy_program "$program" "$work/run"   # no data folder anywhere above it
home=$work/home
log=$home/Documents/Quillbrook/Kestrelix/error.txt
mkdir -p "$home"

pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done' EXIT
if [ "$desktop" != bare ]; then
  evilwm -fn fixed >"$work/wm.log" 2>&1 &
  pids+=($!)
  settle 1
fi
# Without zenity on the path SDL has no box left to try.
path=$PATH
[ "$desktop" = no-fonts ] && path=/nonexistent
(cd "$work/run" && exec env HOME="$home" PATH="$path" ./kestrelix -startx:0 -starty:0) >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")

wait_for_window "Ombrelune - Kestrelix" 30
settle 1
shot "$work/box.png"
read -r width height x y <<<"$(window_geometry "Ombrelune - Kestrelix")"
[ -n "$(window_geometry Kestrelix)" ] || { echo "the program's window vanished behind the box"; exit 1; }
[ ! -e "$log" ] || { echo "the log entry came before the box was dismissed"; exit 1; }
case "$desktop" in
  managed) is_sdl_window "Ombrelune - Kestrelix" && { echo "expected SDL's box, got ours"; exit 1; } ;;
  *) is_sdl_window "Ombrelune - Kestrelix" || { echo "expected our own box, got SDL's"; exit 1; } ;;
esac

if [ "$desktop" = no-fonts ]; then
  # Our box centres its 88 x 28 button 18 pixels above its bottom edge.
  xdotool mousemove $((x + width / 2)) $((y + height - 18 - 14)) click 1
else
  xdotool mousemove 1275 1019
  settle 0.3
  xdotool key Return
fi

wait_for_exit "$pid" 10 || { echo "the box was not dismissed"; shot "$work/stuck.png"; exit 1; }
echo "kestrelix ended with $exit_code"
[ "$exit_code" = 20 ] || { echo "expected exit code 20 after the error report"; cat "$work/program.log"; exit 1; }
grep -q ' 0020 src\\cDRR_VDS' "$log" || { echo "no entry from src\\cDRR_VDS in the log"; cat "$log"; exit 1; }
grep -q ' 0031 Failed to D3DXCreateVolumeTextureFromFileEx for VDS' "$log" || { cat "$log"; exit 1; }
if grep -q 'Ombrelune' "$work/program.log"; then
  echo "the report went to standard error instead of a box:"; cat "$work/program.log"; exit 1
fi
echo "box_screen $desktop: box shown and dismissed, log written after it, exit code 20"
