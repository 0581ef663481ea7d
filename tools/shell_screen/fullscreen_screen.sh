#!/usr/bin/env bash
# Full screen and back without a window manager, as a teacher does it with the panel's button:
# the window must really cover the 1280 x 1024 screen and the panel stand where the layout puts
# it for that size - its save button saves a 1280 x 1024 screen, its "Full screen" button is
# found at the new right-hand column - and back in the window the 800 x 600 layout works again.
#   fullscreen_screen.sh path/to/kestrelix output-folder
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail
source "$(dirname "$0")/screen_lib.sh"

take_program_and_output "$@"
run_in_xvfb "" "$0" "$program" "$out"

home=$out/fullscreen_home
saved=$home/Documents/Quillbrook/Kestrelix/savedimages
rm -rf "$home"
mkdir -p "$home"
HOME=$home "$program" -startx:0 -starty:0 >"$out/fullscreen_program.log" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
wait_for_window Kestrelix 30
settle 4

expect_window() {
  local geometry
  geometry=$(window_geometry Kestrelix)
  [ "$geometry" = "$1" ] || { echo "$2: the window is \"$geometry\", expected \"$1\""; shot "$out/fullscreen_wrong.png"; exit 1; }
}

# The layout's places (MainPanel.cpp): the view dialog at (W - 300, 100), its "Full screen"
# button at (0, 10, 80, 22) in it; the save bar at (0, H - 50), its 300 x 35 button centred at 10.
xdotool mousemove 540 121 click 1            # "Full screen" in the 800 x 600 window
settle 3
expect_window "1280 1024 0 0" "full screen"
shot "$out/fullscreen_on.png"
xdotool mousemove 490 1001 click 1           # save, at its full-screen place
settle 2
xdotool mousemove 1020 121 click 1           # "Full screen" at the full-screen column: back
settle 3
expect_window "800 600 0 0" "back in the window"
shot "$out/fullscreen_off.png"
xdotool mousemove 250 577 click 1            # save, at its windowed place
settle 2
xdotool mousemove 400 300 key Escape
wait_for_exit "$pid" 10 || { echo "Escape did not end the program"; exit 1; }

for pair in "01 1280x1024" "02 800x600"; do
  read -r number size <<<"$pair"
  file=$(find "$saved" -name "*_${number}_screen.png" 2>/dev/null | head -n 1)
  [ -n "$file" ] || { echo "no saved screen $number: the save button was not where the layout puts it"; exit 1; }
  [ "$(image_size "$file")" = "$size" ] || { echo "screen $number is $(image_size "$file"), expected $size"; exit 1; }
done
[ "$exit_code" = 0 ] || { echo "expected exit code 0, got $exit_code"; cat "$out/fullscreen_program.log"; exit 1; }
echo "fullscreen_screen: full screen and back, the panel worked at both sizes"
