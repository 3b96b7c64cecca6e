#!/usr/bin/env bash
# Configures and builds into a build folder.
#   scripts/build.sh [--sanitize] [extra cmake --build args]
# Normal builds go to build/, sanitizer builds (ASan + UBSan) to build-asan/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

preset=default
if [[ "${1:-}" == "--sanitize" ]]; then
    preset=sanitize
    shift
fi
cmake --preset "$preset" -S "$root" >/dev/null
cmake --build --preset "$preset" "$@"
