#!/usr/bin/env bash
# Where kilnrun's main thread goes while it plays the whole-game benchmark's game: perf records
# the call stacks (DWARF unwinding: the build keeps no frame pointers) of one run at N mobs,
# pinned like compare.sh, and profile_areas.py sums the main thread's samples in the frames by
# area (script interpretation, collision queries, drawing, room_width reads, built-in
# variables, event dispatch, instance creation, alarms, depth re-sort, ...).
#
#   bench/game/profile.sh [KILNRUN]
# KILNRUN: the kilnrun profiled (default build-test/kilnrun/kilnrun). KW_PROFILE_MOBS: the mobs
# (default 10000). KW_PROFILE_FRAMES: frames after 30 of warm-up (default 240). KW_GAME_WRITER,
# KW_BENCH_CORES: as compare.sh. KW_PROFILE_KEEP: a folder to keep perf.data and the stacks in.
set -euo pipefail
source "$(dirname "$0")/../../tools/setup.sh"
source "$KW_ROOT/bench/compare-common.sh"

runner="${1:-$KW_ROOT/build-test/kilnrun/kilnrun}"
writer="${KW_GAME_WRITER:-$KW_ROOT/build-test/bench/game/bench_game}"
cores="${KW_BENCH_CORES:-0,1}"
mobs="${KW_PROFILE_MOBS:-10000}"
frames="${KW_PROFILE_FRAMES:-240}"
warmup=30
[ -x "$runner" ] || { echo "no kilnrun at $runner (build the target kilnrun)" >&2; exit 1; }
[ -x "$writer" ] || { echo "no bench_game at $writer (build the target bench_game)" >&2; exit 1; }
kw_install_packages "$KW_ROOT/tools/bench-packages.txt"
command -v perf >/dev/null || { echo "no perf on the PATH (the Debian package linux-perf)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "no python3 on the PATH" >&2; exit 1; }

kw_bench_start kw_profile_game
"$writer" --write-game "$mobs" "$warmup" "$frames" "$work/game.win"
mkdir -p "$work/tmp"
log="$work/kilnrun.log"
if ! TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=null \
    taskset -c "$cores" perf record -F 999 --call-graph dwarf,32768 -o "$work/perf.data" -- \
    "$runner" -game "$work/game.win" -output "$log" -debugoutput "$log" >"$work/perf.stdout" 2>&1; then
    echo "perf record of $runner failed:" >&2
    tail -20 "$work/perf.stdout" "$log" >&2 2>/dev/null || true
    exit 1
fi
result="$(grep -so '@ result .*' "$log" | tail -1 | sed 's/^@ result //')" || true
[ -n "$result" ] || { echo "$runner logged no result:" >&2; tail -20 "$log" >&2; exit 1; }
echo "$mobs mobs, $warmup + $frames frames, cores $cores: $result"
perf script -i "$work/perf.data" -F pid,tid,time,ip,sym,dso --no-inline 2>/dev/null >"$work/stacks.txt"
python3 "$KW_ROOT/bench/game/profile_areas.py" "$((warmup + frames))" 999 <"$work/stacks.txt"
if [ -n "${KW_PROFILE_KEEP:-}" ]; then
    mkdir -p "$KW_PROFILE_KEEP"
    cp "$work/perf.data" "$work/stacks.txt" "$KW_PROFILE_KEEP/"
fi
