#!/usr/bin/env bash
# Opens gui_demo in a virtual X server (xvfb-run), takes a screenshot of the whole screen, works
# each control with xdotool - clicks, a drag with the button held, a hot key - and checks that
# the demo reported the matching events. Exits 77 (skipped) when xvfb-run, xdotool or import
# are missing.
#   check_gui_demo.sh path/to/gui_demo [screenshot.png]
set -euo pipefail

demo=${1:?usage: check_gui_demo.sh path/to/gui_demo [screenshot.png]}
shot=${2:-gui_demo.png}

if [ "${1:-}" != "--inside" ]; then
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" --inside "$demo" "$shot"
fi
demo=$2
shot=$3

log=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
"$demo" -startx:0 -starty:0 -noerrormsgboxes >"$log" 2>&1 &
pid=$!

for _ in $(seq 100); do
  grep -q '^ready' "$log" && break
  sleep 0.1
done
grep -q '^ready' "$log" || { echo "gui_demo did not start:"; cat "$log"; exit 1; }

# Screen points below are the dialog's (50, 60) plus each control's rectangle; the window's
# client area starts at the screen's top left.
settle() { sleep 0.3; }
xdotool mousemove 110 115 click 1; settle               # button
xdotool mousemove 100 162 click 1; settle               # check box
xdotool mousemove 200 202 click 1; settle               # radio B
xdotool mousemove 150 242 click 1; settle               # open the combo box
import -window root "$shot"                             # with the list open
xdotool mousemove 150 281 click 1; settle               # its second item
xdotool mousemove 200 352 mousedown 1; settle           # the slider's thumb at 50
for _ in 1 2 3; do xdotool mousemove_relative 10 0; sleep 0.1; done
xdotool mouseup 1; settle
xdotool key p; settle                                   # the combo's hot key
xdotool key Escape
wait "$pid" || true

expect() {
  grep -q "$1" "$log" || { echo "missing: $1"; cat "$log"; exit 1; }
}
expect '^event button id=2'
expect '^event checkbox id=3 value=1'
expect '^event radio id=5 value=1'
expect '^event combo id=6 value=1'
expect '^event combo id=6 value=2'
slider_events=$(grep -c '^event slider id=7' "$log" || true)
[ "$slider_events" -ge 3 ] || { echo "expected a drag's slider events, got $slider_events"; cat "$log"; exit 1; }
last_two=$(grep '^event slider id=7' "$log" | tail -2 | sed 's/.*value=//' | sort -u | wc -l)
[ "$last_two" -eq 1 ] || { echo "the release did not repeat the last value"; cat "$log"; exit 1; }
echo "gui_demo: all controls reacted; screenshot in $shot"
