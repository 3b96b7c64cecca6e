#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
# Without a display, the suite runs under a private Xvfb server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

preset=default
build_args=()
if [[ "${1:-}" == "--sanitize" ]]; then
    preset=sanitize
    build_args+=(--sanitize)
    shift
fi
"$root/scripts/build.sh" "${build_args[@]}"

# Tests are independent processes: spread them over the cores.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

run_ctest() {
    ctest --preset "$preset" "$@"
}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # -a picks a free display number; software GL is what Mesa gives Xvfb.
    # -noreset: without it Xvfb resets each time its last client leaves, and a
    # window test that connects just then finds no display.
    exec xvfb-run -a -s "-screen 0 1280x720x24 -noreset" bash -c "cd '$root' && ctest --preset '$preset' $*"
fi
run_ctest "$@"
