#!/usr/bin/env bash
# scripts/run as a new user meets it, in a copy of the source tree: it builds only what the
# program needs (no test or benchmark executables), shows the build's progress on one line,
# says when it starts the program, and starts it (headless here, for three frames).
#   check_run.sh source-folder scratch-folder
# Exits 77 (skipped) without git, which lists the files to copy.
set -euo pipefail
source=$(realpath "${1:?usage: check_run.sh source-folder scratch-folder}")
scratch=${2:?missing scratch folder}
command -v git >/dev/null && git -C "$source" rev-parse >/dev/null 2>&1 || { echo "no git checkout: skipped"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch/tree"
tree=$(realpath "$scratch/tree")
git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && xargs -0 cp --parents -t "$tree")
# The head CT that install-deps fetched for the source tree serves the copy too.
[ -d "$source/.cache" ] && ln -s "$source/.cache" "$tree/.cache"

output=$scratch/output.txt
status=0
SDL_VIDEODRIVER=offscreen "$tree/scripts/run" -quitafterframe:3 -nostats >"$output" 2>&1 || status=$?
[ "$status" = 0 ] || { echo "scripts/run failed with $status:"; cat "$output"; exit 1; }

# From the build's line on: the progress on one line (carriage returns between its steps),
# then the start. install-deps may print before it.
own=$(sed -n '/^Building Kestrelix:/,$p' "$output")
lines=$(printf '%s\n' "$own" | wc -l)
[ "$lines" = 2 ] || { echo "expected two lines from the build on, got $lines:"; cat -A "$output"; exit 1; }
printf '%s\n' "$own" | head -n 1 | grep -q 'Building Kestrelix: 100%' || { echo "no progress to 100%"; cat -A "$output"; exit 1; }
printf '%s\n' "$own" | tail -n 1 | grep -q '^Starting Kestrelix' || { echo "no word of the start"; cat "$output"; exit 1; }

bin=$tree/build/bin
[ -x "$bin/kestrelix" ] && [ -f "$bin/ray_04.fxo" ] && [ -f "$bin"/kmdata-*/skull.dds ] ||
  { echo "the program, its effect or its body parts are missing"; ls "$bin"; exit 1; }
extra=$(find "$bin" -maxdepth 1 -type f \( -name 'test_*' -o -name 'bench_*' \) | wc -l)
[ "$extra" = 0 ] || { echo "scripts/run built $extra test or benchmark executables"; exit 1; }
echo "scripts/run: built only the program, one progress line, then the start"
