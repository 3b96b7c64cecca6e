#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the game (see notekart --help).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" --target notekart
exec "$root/build/notekart" "$@"
