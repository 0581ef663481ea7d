#!/usr/bin/env bash
# A save into a read-only savedimages folder, as a teacher meets it: the press shows the warning
# box naming the file that could not be written, the error log keeps the entry, the program
# runs on and the number advances (a second press names pair 02). Our own box (no window
# manager) is dismissed once with a click on OK and once with Return. The folder stays as it
# was: nothing written into it, nothing removed.
# As root the program runs as the unprivileged user nobody, since root may write anywhere; the
# virtual X server then admits every client (-ac).
#   save_screen.sh path/to/kestrelix output-folder
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail
source "$(dirname "$0")/screen_lib.sh"

take_program_and_output "$@"
run_in_xvfb -ac "$0" "$program" "$out"

# The program's folders lie where nobody may read them, whatever the build folder allows.
work=$(mktemp -d)
chmod 755 "$work"
copy_program "$program" "$work/run" with-skull
home=$work/home
user_folder=$home/Documents/Quillbrook/Kestrelix
mkdir -p "$user_folder/savedimages"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv missing: skipped"; exit 77; }
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 555 "$user_folder/savedimages"

pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
(cd "$work/run" && exec env -u XAUTHORITY HOME="$home" "${as_user[@]}" ./kestrelix -startx:0 -starty:0) \
  >"$out/save_program.log" 2>&1 &
pid=$!
wait_for_window Kestrelix 30
settle 4

press_save_and_expect_box() {
  xdotool mousemove 250 577 click 1   # the save button in the 800 x 600 window
  wait_for_window "Ombrelune - Kestrelix" 10
  settle 0.5
  shot "$out/save_box_$1.png"
  is_sdl_window "Ombrelune - Kestrelix" || { echo "expected our own box"; exit 1; }
  grep -q "_$1_screen.png" "$user_folder/error.txt" 2>/dev/null &&
    { echo "the log entry came before the box was dismissed"; exit 1; }
  return 0
}

press_save_and_expect_box 01
read -r width height x y <<<"$(window_geometry "Ombrelune - Kestrelix")"
xdotool mousemove $((x + width / 2)) $((y + height - 18 - 14)) click 1   # OK
settle 1
[ -z "$(window_geometry "Ombrelune - Kestrelix")" ] || { echo "a click on OK did not dismiss the box"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "the program ended after the report"; cat "$out/save_program.log"; exit 1; }

press_save_and_expect_box 02
xdotool mousemove 1275 1019
settle 0.3
xdotool key Return
settle 1
[ -z "$(window_geometry "Ombrelune - Kestrelix")" ] || { echo "Return did not dismiss the box"; exit 1; }
shot "$out/save_after.png"

xdotool mousemove 400 300 key Escape
wait_for_exit "$pid" 10 || { echo "Escape did not end the program"; exit 1; }
pid=
[ "$exit_code" = 0 ] || { echo "expected exit code 0 after a normal end, got $exit_code"; exit 1; }

entries=$(grep -c ' 0031 Failed to save image' "$user_folder/error.txt" || true)
[ "$entries" = 2 ] || { echo "expected two log entries, found $entries"; cat "$user_folder/error.txt"; exit 1; }
for number in 01 02; do
  grep -q " 0032 .*savedimages/[0-9]*_${number}_screen.png, [0-9]*_${number}_image.png" "$user_folder/error.txt" ||
    { echo "the entry does not name pair $number"; cat "$user_folder/error.txt"; exit 1; }
done
[ -z "$(ls -A "$user_folder/savedimages")" ] || { echo "files appeared in the read-only folder"; exit 1; }
echo "save_screen: both presses reported and logged, the program ran on, nothing written"
