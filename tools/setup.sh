# Shared by ./run and ./test: install the Debian packages that are missing, then configure.
# Sourced, not executed: it sets KW_ROOT.
KW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

kw_install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$KW_ROOT/tools/debian-packages.txt" | grep -v '^\s*$')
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

# kw_configure BUILD_DIR [extra cmake args...]
kw_configure() {
    local dir="$1"; shift
    cmake -S "$KW_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

kw_jobs() {
    nproc 2>/dev/null || echo 2
}

# The sanitizers' settings for a KW_SANITIZE build: every finding fails the program; leaks of
# the GL driver and the X libraries are suppressed (tools/lsan-suppressions.txt). A fatal signal
# ends the program as it does without the sanitizer (the crash-path tests check the signal).
kw_sanitizer_environment() {
    export ASAN_OPTIONS="detect_leaks=1:handle_segv=0"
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
            for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
            return 0
        fi
    done
}
