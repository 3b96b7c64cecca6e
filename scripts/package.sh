#!/usr/bin/env bash
# Makes the Debian package from build/ and checks it as a player's machine meets it.
#   scripts/package.sh            build/notekart_<version>_<arch>.deb; lintian must find no error
#   scripts/package.sh --check    also install it, run the installed game, remove it,
#                                 and check that nothing of it is left
#   scripts/package.sh --check --scratch   unpack into a scratch root instead of installing
# --check installs with apt-get/dpkg when run as root (as CI does) and purges the
# package afterwards; otherwise, and with --scratch, it runs the game from an unpacked copy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check=0
scratch=0
for arg in "$@"; do
    case "$arg" in
        --check) check=1 ;;
        --scratch) scratch=1 ;;
        *) echo "package: unknown option $arg (see the top of $0)" >&2; exit 2 ;;
    esac
done
[[ "$(id -u)" -eq 0 ]] || scratch=1

"$root/scripts/build.sh" >/dev/null
build="$root/build"
version="$("$build/notekart" --version | sed 's/^notekart //')"
rm -f "$build"/notekart_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/notekart_"$version"_*.deb)"
echo "package: $deb"
# Info tags are kept (see packaging/README.md); an error or a warning fails.
lintian --fail-on error,warning "$deb"
((check)) || exit 0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

if ((scratch)); then
    dpkg-deb -x "$deb" "$work/root"
    prefix="$work/root/usr"
else
    if dpkg-query -W notekart >/dev/null 2>&1; then fail "notekart is already installed: remove it first"; fi
    # apt-get, not dpkg -i: the package's dependencies are part of what is checked.
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null
    prefix=/usr
fi
game="$prefix/games/notekart"

[[ "$("$game" --version)" == "notekart $version" ]] || fail "--version does not say notekart $version"
"$game" --headless --singer --laps 1 --data-dir "$work/data" >"$work/race.txt" 2>&1 ||
    { cat "$work/race.txt" >&2; fail "the installed game's one-lap race failed"; }
grep -q '^best race ever ' "$work/race.txt" || fail "the race did not finish"
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --windowed --screenshot "$work/shot.png" --frames 30 \
    --data-dir "$work/data" >/dev/null 2>&1 || fail "the installed game did not start in a window"
[[ -s "$work/shot.png" ]] || fail "no screenshot"
desktop-file-validate "$prefix/share/applications/io.github.notekart.notekart.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.notekart.notekart.metainfo.xml" >/dev/null
man -l "$prefix/share/man/man6/notekart.6.gz" >/dev/null
echo "package: the installed game runs (version, a one-lap race, a window)"
((scratch)) && exit 0

# Removed, every file and folder of its own is gone; shared folders (/usr/games) stay.
dpkg-query -L notekart >"$work/files.txt"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q notekart >/dev/null
left=()
while read -r path; do
    [[ -e "$path" ]] || continue
    # A folder another package also owns is not ours to remove.
    [[ -d "$path" ]] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
    left+=("$path")
done <"$work/files.txt"
((${#left[@]} == 0)) || fail "left behind after purge: ${left[*]}"
dpkg-query -W notekart >/dev/null 2>&1 && fail "still known to dpkg after purge"
echo "package: installed, ran and purged without leftovers"
