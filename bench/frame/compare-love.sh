#!/usr/bin/env bash
# The runner against LÖVE 11.4 on the same scene: N 16 x 16 sprites in a 1024 x 768 window
# (bench_frame's data file for the runner, bench/frame/love for LÖVE), for N = 0, 1,000 and
# 10,000. Both are pinned to the same cores, run alternated (runner, LÖVE, runner, ...) three
# times each, under Xvfb with Mesa's software renderer, and count frames at the buffer swap.
# bench_frame's minimal OpenGL 3.3 program (one clear, one draw call, one swap a frame) runs in
# the same alternation, as the floor of what any program can get from this renderer.
# Prints each run's frames per second and the ratios of the medians.
#
#   bench/frame/compare-love.sh [BENCH_FRAME]
# BENCH_FRAME: the bench_frame program that plays the runner's side (default
# build-test/bench/frame/bench_frame). KW_FRAME_WRITER: a bench_frame that writes the data files
# (default BENCH_FRAME). KW_BENCH_CORES: the cores to pin to (default 2-7). KW_BENCH_RUNS: runs
# of each (default 3). KW_BENCH_COUNTS: the sprite counts (default "0 1000 10000").
set -euo pipefail
source "$(dirname "$0")/../../tools/setup.sh"
source "$KW_ROOT/bench/compare-common.sh"
kw_install_packages "$KW_ROOT/tools/bench-packages.txt"

bench="${1:-$KW_ROOT/build-test/bench/frame/bench_frame}"
writer="${KW_FRAME_WRITER:-$bench}"
cores="${KW_BENCH_CORES:-2-7}"
runs="${KW_BENCH_RUNS:-3}"
counts="${KW_BENCH_COUNTS:-0 1000 10000}"
[ -x "$bench" ] || { echo "no bench_frame at $bench (build the target bench_frame)" >&2; exit 1; }

kw_bench_start kw_compare_love
warmup=30
timed() { if [ "$1" -ge 10000 ]; then echo 120; elif [ "$1" -ge 1000 ]; then echo 300; else echo 600; fi; }

# fps RESULT_FILE: frames per second of a finished run.
fps() { awk '{ printf "%.1f", $1 * 1e6 / $2 }' "$1"; }

echo "cores $cores, $runs runs each, alternated; frames per second"
printf '%8s  %-24s  %-24s  %-24s  %-12s  %s\n' sprites runner "minimal GL" love runner/love "minimal GL/love"
for n in $counts; do
    "$writer" --write-game "$n" "$work/frame$n.win"
    frames="$(timed "$n")"
    runner_fps="" reference_fps="" love_fps=""
    for _ in $(seq "$runs"); do
        rm -f "$work/result"
        taskset -c "$cores" "$bench" --game "$work/frame$n.win" "$warmup" "$frames" "$work/result" \
            >"$work/runner.log" 2>&1 || { cat "$work/runner.log" >&2; exit 1; }
        runner_fps="$runner_fps $(fps "$work/result")"
        rm -f "$work/result"
        taskset -c "$cores" "$bench" --reference "$n" "$warmup" "$frames" "$work/result" \
            >"$work/reference.log" 2>&1 || { cat "$work/reference.log" >&2; exit 1; }
        reference_fps="$reference_fps $(fps "$work/result")"
        rm -f "$work/result"
        taskset -c "$cores" love "$KW_ROOT/bench/frame/love" "$n" "$warmup" "$frames" "$work/result" \
            >"$work/love.log" 2>&1 || { cat "$work/love.log" >&2; exit 1; }
        love_fps="$love_fps $(fps "$work/result")"
    done
    r="$(echo "$runner_fps" | median)" m="$(echo "$reference_fps" | median)" l="$(echo "$love_fps" | median)"
    printf '%8s  %-24s  %-24s  %-24s  %-12.2f  %.2f\n' "$n" "$runner_fps" "$reference_fps" "$love_fps" \
        "$(awk -v a="$r" -v b="$l" 'BEGIN { print a / b }')" "$(awk -v a="$m" -v b="$l" 'BEGIN { print a / b }')"
done
