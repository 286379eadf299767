# Shared by ./run and ./test: install the Debian packages that are missing, then configure.
# Sourced, not executed: it sets KW_ROOT.
KW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# kw_install_packages [LIST]: the packages of LIST (default tools/debian-packages.txt), one a line.
kw_install_packages() {
    local wanted missing=() list="${1:-$KW_ROOT/tools/debian-packages.txt}"
    wanted=$(grep -v '^\s*#' "$list" | grep -v '^\s*$')
    for p in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# kw_configure BUILD_DIR [extra cmake args...]: CMake's own lines show its progress (a first
# configure looks for every library and takes a while).
kw_configure() {
    local dir="$1"; shift
    echo "Configuring the build in $dir"
    cmake -S "$KW_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# The build's and the test run's parallel jobs: KW_JOBS when set, else one per processor.
if [ -n "${KW_JOBS:-}" ] && ! [[ "$KW_JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "KW_JOBS must be a whole number above 0, not '$KW_JOBS'" >&2
    exit 1
fi
kw_jobs() {
    if [ -n "${KW_JOBS:-}" ]; then
        echo "$KW_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# kw_slowest_tests BUILD_DIR [COUNT]: how many tests the last ctest run in BUILD_DIR ran and the
# slowest of them, slowest first, from the reports its test processes left in test-results
# (ctest's own times are those of whole suites).
kw_slowest_tests() {
    [ -d "$1/test-results" ] || return 0
    python3 "$KW_ROOT/tools/test_report.py" "$1/test-results" "${2:-10}"
}

# The sanitizers' settings for a KW_SANITIZE build: every finding fails the program; leaks of
# the GL driver and the X libraries are suppressed (tools/lsan-suppressions.txt). A fatal signal
# ends the program as it does without the sanitizer (the crash-path tests check the signal).
# The sanitizer does not follow __tls_get_addr: this compiler's leak checker takes a dynamic
# thread-local block that happens to start 16 bytes into a page for an old C library's block,
# reads a "start" from the bytes before it and crashes walking there ("Tracer caught signal 11"),
# in a run of whichever program the heap's layout picks. Without it the blocks are still found
# through the thread's own table of them and searched as heap, so no leak goes unseen.
kw_sanitizer_environment() {
    export ASAN_OPTIONS="detect_leaks=1:handle_segv=0:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$KW_ROOT/tools/lsan-suppressions.txt:print_suppressions=0"
}

# kw_start_xvfb: without a display, starts Xvfb on a free display number, exports DISPLAY and
# stops the server when the calling script exits.
kw_start_xvfb() {
    [ -n "${DISPLAY:-}" ] && return 0
    local n
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            KW_XVFB_PID=$!
            trap 'kill "$KW_XVFB_PID" 2>/dev/null || true' EXIT
            export DISPLAY=":$n"
            for _ in $(seq 3000); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
            return 0
        fi
    done
}
