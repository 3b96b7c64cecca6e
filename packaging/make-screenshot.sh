#!/usr/bin/env bash
# Redraws packaging/screenshots/race.png, the software centre's picture of the
# game (named in the AppStream metainfo), with the game's own --screenshot:
# the singer's demo race on level 1, about 12 s in, the note on the staff.
#   packaging/make-screenshot.sh [build folder, default build]
# Without a display it runs under a private Xvfb server. Rerun it when the
# game's look changes, and publish the picture at the metainfo's address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build}/notekart"
out="$root/packaging/screenshots/race.png"
run=("$game" --windowed --demo --level 1 --frames 700 --screenshot "$out")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1280x720x24" "${run[@]}"
else
    "${run[@]}"
fi
