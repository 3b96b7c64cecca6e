#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, build-fuzz/) and runs each
# for a bounded time from its seed corpus in fuzz/corpus/<target>/. Fails on
# any crash, leak, hang, sanitizer report or out-of-memory.
#   scripts/fuzz.sh                       every target, its default time
#   scripts/fuzz.sh TARGET [SECONDS]      one target
# Default times (default_seconds below) share about 80 s; FUZZ_SECONDS overrides all.
# New inputs go to build-fuzz/corpus/<target>/ (not into the repo); a crashing
# input is kept as build-fuzz/artifacts/<target>-crash-*.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

cmake --preset fuzz -S "$root" >/dev/null
cmake --build --preset fuzz

# The time is shared among the readers of outside input, about 80 s in all.
declare -A default_seconds=([fuzz_track_record]=18 [fuzz_preferences]=10 [fuzz_track_file]=12
                            [fuzz_sound_file]=12 [fuzz_web_board_reply]=10 [fuzz_ghost_file]=8 [fuzz_midi_file]=10)
targets=(fuzz_track_record fuzz_preferences fuzz_track_file fuzz_sound_file fuzz_web_board_reply fuzz_ghost_file
         fuzz_midi_file)
if [[ $# -ge 1 ]]; then
    targets=("$1")
    [[ $# -ge 2 ]] && FUZZ_SECONDS="$2"
fi

status=0
for target in "${targets[@]}"; do
    seconds="${FUZZ_SECONDS:-${default_seconds[$target]:-30}}"
    work="$root/build-fuzz/corpus/$target"
    artifacts="$root/build-fuzz/artifacts"
    mkdir -p "$work" "$artifacts"
    echo "== $target for ${seconds} s"
    log="$root/build-fuzz/$target.log"
    # -timeout: one input may take 5 s at most (a hang is a failure);
    # -rss_limit_mb / -malloc_limit_mb: no input may make the reader allocate much.
    if ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$root/build-fuzz/fuzz/$target" "$work" "$root/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -malloc_limit_mb=256 \
        -artifact_prefix="$artifacts/$target-" -print_final_stats=1 >"$log" 2>&1; then
        grep -E "^Done [0-9]+ runs|^stat::number_of_executed_units" "$log" | head -2
    else
        status=1
        echo "$target FAILED; its report:" >&2
        grep -E "ERROR|SUMMARY|runtime error|Test unit written|==[0-9]+==" "$log" | head -20 >&2
        echo "(whole log: $log)" >&2
    fi
done
exit $status
