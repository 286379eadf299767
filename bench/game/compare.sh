#!/usr/bin/env bash
# The whole-game benchmark: the game of bench/game/GameScene.cpp (written in the scripting
# language, compiled by tools/ksc into a data file by bench_game) played by kilnrun, by a baseline
# kilnrun when one is named, and by LÖVE 11.4 (bench/game/love, drawn through a SpriteBatch and
# with one draw a sprite), at 1,000, 10,000 and 30,000 mobs. All are pinned to the same cores and
# run alternated (baseline, runner, LÖVE batch, LÖVE each, baseline, ...) under Xvfb with Mesa's
# software renderer. Each run reports the median over a fixed number of frames after a warm-up
# of its frame time and, apart, of its step: for kilnrun everything from the first begin-step
# event to the first draw event (with the room's clear and the gathering of its draw list, which
# come first: see GameScene.cpp), for LÖVE its update and its sort of the mobs by y (each timed
# apart too). Prints each run's medians, the medians of those, their ratios,
# and whether the games did the same work: the counts of hits, bullets made and wall tests must
# agree within 1 %, heals within 3 %; kills are shown, not checked (the runner keeps places in
# single precision and LÖVE in double, so a mob may meet a wall or a bullet a step apart, and a
# few kills are soon a difference of many per cent); the runner and the baseline must agree
# exactly.
#
#   bench/game/compare.sh [KILNRUN]
# KILNRUN: the kilnrun measured (default build-test/kilnrun/kilnrun). KW_BASELINE_KILNRUN: the
# kilnrun of another build (main's, say) played in the same run; without it there is no
# baseline column. KW_GAME_WRITER: the bench_game that writes the data files (default
# build-test/bench/game/bench_game). KW_BENCH_CORES: the cores to pin to (default 0,1: two
# cores). KW_BENCH_RUNS: runs of each (default 3). KW_BENCH_COUNTS: the mob counts (default
# "1000 10000 30000"). KW_BENCH_LOVE=0 leaves LÖVE out.
set -euo pipefail
source "$(dirname "$0")/../../tools/setup.sh"
source "$KW_ROOT/bench/compare-common.sh"

runner="${1:-$KW_ROOT/build-test/kilnrun/kilnrun}"
baseline="${KW_BASELINE_KILNRUN:-}"
writer="${KW_GAME_WRITER:-$KW_ROOT/build-test/bench/game/bench_game}"
cores="${KW_BENCH_CORES:-0,1}"
runs="${KW_BENCH_RUNS:-3}"
counts="${KW_BENCH_COUNTS:-1000 10000 30000}"
with_love="${KW_BENCH_LOVE:-1}"
[ -x "$runner" ] || { echo "no kilnrun at $runner (build the target kilnrun)" >&2; exit 1; }
[ -x "$writer" ] || { echo "no bench_game at $writer (build the target bench_game)" >&2; exit 1; }
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
    echo "no baseline kilnrun at $baseline (KW_BASELINE_KILNRUN)" >&2
    exit 1
fi
if [ "$with_love" = 1 ]; then
    kw_install_packages "$KW_ROOT/tools/bench-packages.txt"
    command -v love >/dev/null || { echo "no love on the PATH (KW_BENCH_LOVE=0 leaves LÖVE out)" >&2; exit 1; }
    love --version 2>/dev/null | grep -q '^LOVE 11\.4' ||
        { echo "love is not LÖVE 11.4: $(love --version 2>&1 | head -1)" >&2; exit 1; }
fi

kw_bench_start kw_compare_game
warmup=30
timed() { if [ "$1" -ge 30000 ]; then echo 60; elif [ "$1" -ge 10000 ]; then echo 120; else echo 300; fi; }

# field NAME LINE: the number after NAME in a result line.
field() { echo "$2" | awk -v name="$1" '{ for (i = 1; i < NF; ++i) if ($i == name) { print $(i + 1); exit } }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# play_kilnrun PROGRAM GAME: one run; its result line ("frames ... mobs M") on stdout.
play_kilnrun() {
    local log="$work/kilnrun.log"
    rm -f "$log"
    mkdir -p "$work/tmp"
    if ! TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null \
        taskset -c "$cores" "$1" -game "$2" -output "$log" -debugoutput "$log" >"$work/kilnrun.stdout" 2>&1; then
        echo "$1 failed on $2:" >&2
        tail -20 "$log" "$work/kilnrun.stdout" >&2 2>/dev/null || true
        exit 1
    fi
    local line
    line="$(grep -so '@ result .*' "$log" | tail -1 | sed 's/^@ result //')" || true
    [ -n "$line" ] || { echo "$1 logged no result for $2:" >&2; tail -20 "$log" >&2; exit 1; }
    echo "$line"
}

# play_love MOBS FRAMES MODE: one run; its result line on stdout.
play_love() {
    rm -f "$work/love.txt"
    taskset -c "$cores" love "$KW_ROOT/bench/game/love" "$1" "$warmup" "$2" "$3" "$work/love.txt" \
        >"$work/love.log" 2>&1 || { echo "love failed ($1 mobs, $3):" >&2; tail -20 "$work/love.log" >&2; exit 1; }
    [ -s "$work/love.txt" ] || { echo "love wrote no result ($1 mobs, $3)" >&2; tail -20 "$work/love.log" >&2; exit 1; }
    cat "$work/love.txt"
}

# Each program's results at one mob count: name → the result lines, one a run.
declare -A results
names=()
[ -n "$baseline" ] && names+=(baseline)
names+=(runner)
[ "$with_love" = 1 ] && names+=("love-batch" "love-each")

# column NAME FIELD: the runs' FIELD in ms, and their median.
column() {
    local values="" line
    while IFS= read -r line; do
        [ -n "$line" ] && values="$values $(field "$2" "$line")"
    done <<<"${results[$1]}"
    echo "$values" | median
}
runs_ms() {
    local text="" line
    while IFS= read -r line; do
        [ -n "$line" ] && text="$text $(ms "$(field "$2" "$line")")"
    done <<<"${results[$1]}"
    echo "${text# }"
}

# last_run NAME: the result line of NAME's last run.
last_run() { echo "${results[$1]}" | grep -v '^$' | tail -1; }

# agree A B NAME TOLERANCE: "ok" or "DIFFER" for the counts of two programs' last runs.
agree() {
    local a b
    a="$(field "$3" "$(last_run "$1")")"
    b="$(field "$3" "$(last_run "$2")")"
    if [ -z "$a" ] || [ -z "$b" ]; then echo DIFFER; return; fi
    awk -v a="$a" -v b="$b" -v t="$4" 'BEGIN {
        d = a - b; if (d < 0) d = -d; m = (a > b) ? a : b
        print ((t == 0 && d == 0) || (t > 0 && d <= t * m)) ? "ok" : "DIFFER" }'
}

summary=()
declare -A runner_frame batch_frame  # by mob count: the medians of the frame
echo "cores $cores, $runs runs each, alternated; each run's median over its frames after $warmup of warm-up, in ms"
for n in $counts; do
    frames="$(timed "$n")"
    game="$work/game$n.win"
    "$writer" --write-game "$n" "$warmup" "$frames" "$game"
    for name in "${names[@]}"; do results[$name]=""; done
    for _ in $(seq "$runs"); do
        [ -n "$baseline" ] && results[baseline]+="$(play_kilnrun "$baseline" "$game")"$'\n'
        results[runner]+="$(play_kilnrun "$runner" "$game")"$'\n'
        if [ "$with_love" = 1 ]; then
            results[love-batch]+="$(play_love "$n" "$frames" batch)"$'\n'
            results[love-each]+="$(play_love "$n" "$frames" each)"$'\n'
        fi
    done

    echo
    echo "$n mobs, $frames frames"
    printf '  %-11s  %-34s  %-34s  %-34s  %-34s\n' "" "frame" "step" "love.update" "sort"
    declare -A frame_med step_med
    for name in "${names[@]}"; do
        frame_med[$name]="$(column "$name" frame_us)"
        step_med[$name]="$(column "$name" step_us)"
        if [[ "$name" == love-* ]]; then
            printf '  %-11s  %-34s  %-34s  %-34s  %-34s\n' "$name" \
                "$(runs_ms "$name" frame_us) = $(ms "${frame_med[$name]}")" \
                "$(runs_ms "$name" step_us) = $(ms "${step_med[$name]}")" \
                "$(runs_ms "$name" update_us) = $(ms "$(column "$name" update_us)")" \
                "$(runs_ms "$name" sort_us) = $(ms "$(column "$name" sort_us)")"
        else
            printf '  %-11s  %-34s  %-34s\n' "$name" "$(runs_ms "$name" frame_us) = $(ms "${frame_med[$name]}")" \
                "$(runs_ms "$name" step_us) = $(ms "${step_med[$name]}")"
        fi
    done
    line="  runner ÷"
    for name in "${names[@]}"; do
        [ "$name" = runner ] && continue
        line="$line  $name: frame $(ratio "${frame_med[runner]}" "${frame_med[$name]}")"
        line="$line step $(ratio "${step_med[runner]}" "${step_med[$name]}")"
    done
    echo "$line"

    counts_line="  work (hits bullets wall_tests heals kills):"
    for name in "${names[@]}"; do
        last="$(last_run "$name")"
        counts_line="$counts_line  $name $(field hits "$last") $(field bullets "$last") $(field wall_tests "$last")"
        counts_line="$counts_line $(field heals "$last") $(field kills "$last")"
    done
    echo "$counts_line"
    if [ -n "$baseline" ]; then
        same="same"
        for f in hits bullets wall_tests heals kills mobs; do
            [ "$(agree runner baseline "$f" 0)" = ok ] || same="DIFFERENT ($f)"
        done
        echo "  runner and baseline: $same work"
    fi
    if [ "$with_love" = 1 ]; then
        for name in love-batch love-each; do
            verdict="agree"
            for check in "hits 0.01" "bullets 0.01" "wall_tests 0.01" "heals 0.03"; do
                read -r count tolerance <<<"$check"
                [ "$(agree runner "$name" "$count" "$tolerance")" = ok ] || verdict="DIFFER ($count)"
            done
            echo "  runner and $name: $verdict (hits, bullets, wall tests within 1 %, heals within 3 %)"
        done
    fi
    row="| $n"
    [ -n "$baseline" ] && row="$row | $(ms "${frame_med[baseline]}") | $(ms "${step_med[baseline]}")"
    row="$row | $(ms "${frame_med[runner]}") | $(ms "${step_med[runner]}")"
    if [ "$with_love" = 1 ]; then
        row="$row | $(ms "${frame_med[love-each]}") | $(ms "${frame_med[love-batch]}")"
        row="$row | $(ms "$(column love-batch update_us)") | $(ms "$(column love-batch sort_us)")"
        row="$row | $(ratio "${frame_med[runner]}" "${frame_med[love-batch]}")"
        row="$row | $(ratio "${step_med[runner]}" "${step_med[love-batch]}")"
    fi
    summary+=("$row |")
    runner_frame[$n]="${frame_med[runner]}"
    [ "$with_love" = 1 ] && batch_frame[$n]="${frame_med[love-batch]}"
done

echo
header="| mobs"
[ -n "$baseline" ] && header="$header | baseline frame | baseline step"
header="$header | runner frame | runner step"
[ "$with_love" = 1 ] &&
    header="$header | LÖVE each frame | LÖVE batch frame | LÖVE update | LÖVE sort | runner ÷ batch, frame | runner ÷ batch, step"
echo "$header |"
echo "$header |" | sed 's/[^|]/-/g; s/-|/ |/g; s/|-/| /g'
for row in "${summary[@]}"; do echo "$row"; done

# The issue's goals, when their counts were played: at 10,000 mobs the runner's frame at most half
# LÖVE's SpriteBatch frame; at 30,000 at most 3 times the runner's frame at 10,000.
if [ -n "${runner_frame[10000]:-}" ] && [ -n "${batch_frame[10000]:-}" ]; then
    echo "runner frame ÷ LÖVE batch frame at 10,000 mobs: $(ratio "${runner_frame[10000]}" "${batch_frame[10000]}") (goal: at most 0.5)"
fi
if [ -n "${runner_frame[10000]:-}" ] && [ -n "${runner_frame[30000]:-}" ]; then
    echo "runner frame at 30,000 mobs ÷ at 10,000: $(ratio "${runner_frame[30000]}" "${runner_frame[10000]}") (goal: at most 3)"
fi
