#!/usr/bin/env bash
# Runs ./test beside a CPU load, to see that the tests hold on a busy machine: stress-ng keeps
# LOAD workers spinning (twice the cores unless told) while ./test runs RUNS times in a row.
# Arguments after the options go to ./test, and so to ctest (e.g. -R WindowUnderXvfb).
#
#   tools/test-under-load.sh [--load LOAD] [--runs RUNS] [ctest arguments...]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
load=$((2 * $(nproc)))
runs=1
while [ $# -gt 0 ]; do
    case "$1" in
        --load) load="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        *) break ;;
    esac
done
kw_install_packages

stress-ng --cpu "$load" --quiet &
stress_pid=$!
stop_load() { kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true; }
trap stop_load EXIT

failed=0
for run in $(seq "$runs"); do
    echo "== run $run of $runs beside stress-ng --cpu $load"
    if "$KW_ROOT/test" "$@"; then
        echo "== run $run passed"
    else
        echo "== run $run FAILED"
        failed=$((failed + 1))
    fi
done
echo "runs: $((runs - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
