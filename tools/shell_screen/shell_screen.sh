#!/usr/bin/env bash
# The look-and-click check of kestrelix: starts the real program in a virtual X server, takes a
# screenshot, then works the panel as a teacher would - a body part chosen from the list, the
# SID slider dragged, MaxIP ticked and the intensity raised, the save button pressed - with a
# screenshot after each step; the overlay's text must end left of the panel.
# The program's home (documents, saved pair, error log) is a folder inside the output folder.
#   shell_screen.sh path/to/kestrelix output-folder
# Fails when the program reports an error or the pair is not saved; exits 77 (skipped) when a
# tool is missing.
set -euo pipefail
source "$(dirname "$0")/screen_lib.sh"

take_program_and_output "$@"
run_in_xvfb "" "$0" "$program" "$out"

home=$out/home
rm -rf "$home"
mkdir -p "$home"

HOME=$home "$program" -startx:0 -starty:0 >"$out/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The window and a margin round it, named after the step.
panel_shot() { import -window root -crop 820x620+0+0 "$out/$1.png"; echo "screenshot $out/$1.png"; }

# The window's client area starts at the screen's top left, so screen points are the dialogs'
# places at 800 x 600 plus each control's rectangle.
wait_for_window Kestrelix 30
settle 4
panel_shot 01_start
# The overlay's second line (the device statistics, rows 15 to 29) ends left of the panel.
overlap=$(yellow_share "$out/01_start.png" 305 15 495 15)
[ "$overlap" = 0 ] || { echo "the overlay's text runs into the panel (yellow share $overlap)"; exit 1; }

xdotool mousemove 680 32 click 1; settle 0.5            # open the body-part list
panel_shot 02_part_list
xdotool mousemove 680 71 click 1; settle                # its second item, "Cervical Spine"
panel_shot 03_cervical_spine

xdotool mousemove 628 187 mousedown 1; settle 0.3      # the SID slider's thumb at 100
for _ in $(seq 10); do xdotool mousemove_relative 12 0; sleep 0.1; done
xdotool mouseup 1; settle
panel_shot 04_sid_dragged

xdotool mousemove 737 122 click 1; settle              # MaxIP
panel_shot 05_maxip
# A maximum along the ray is one voxel's worth, far less than a sum: the film needs the
# intensity slider (its thumb at 50 of 5..120) turned up to show it.
xdotool mousemove 660 337 mousedown 1; settle 0.3
for _ in $(seq 12); do xdotool mousemove_relative 12 0; sleep 0.1; done
xdotool mouseup 1; settle
panel_shot 06_maxip_intensity

xdotool mousemove 250 577 click 1; settle              # the save button
panel_shot 07_saved
find "$home" -name '*.png' -printf 'saved %f\n' | sort

xdotool key Escape
wait "$pid" || true
trap - EXIT

# What a look cannot miss: no warning box, and the pair that the press saved.
if grep -q 'Ombrelune' "$out/program.log"; then
  echo "the program reported an error:"; cat "$out/program.log"; exit 1
fi
for kind in screen image; do
  ls "$home"/Documents/Quillbrook/Kestrelix/savedimages/*_01_"$kind".png >/dev/null 2>&1 ||
    { echo "no saved $kind file"; exit 1; }
done
echo "kestrelix: panel worked and pair 01 saved; screenshots in $out"
