# Sourced by the comparison scripts (bench/*/compare*.sh): what they share.

# kw_bench_start NAME: makes the work folder $work (/tmp/NAME_XXXXXX) and, when there is no
# DISPLAY, starts Xvfb on a free display and exports DISPLAY; both go when the script exits.
# The programs draw with Mesa's software renderer.
kw_bench_start() {
    work="$(mktemp -d "/tmp/$1_XXXXXX")"
    kw_bench_xvfb_pid=""
    trap '[ -n "$kw_bench_xvfb_pid" ] && kill "$kw_bench_xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
    if [ -z "${DISPLAY:-}" ]; then
        command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb" >&2; exit 1; }
        local n
        for n in $(seq 90 120); do
            if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
                Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
                kw_bench_xvfb_pid=$!
                export DISPLAY=":$n"
                for _ in $(seq 3000); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
                break
            fi
        done
    fi
    export LIBGL_ALWAYS_SOFTWARE=1
}

# The median of the numbers on stdin (separated by spaces or lines).
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
