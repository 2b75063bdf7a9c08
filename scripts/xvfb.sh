# Sourced by the scripts that open windows: starts a private Xvfb display unless one is
# already set, and stops it when the calling script exits.
if [ -z "${DISPLAY:-}" ]; then
    for candidate in $(seq 90 140); do
        [ -e "/tmp/.X${candidate}-lock" ] || { display_number=$candidate; break; }
    done
    Xvfb ":${display_number}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    export DISPLAY=":${display_number}"
    for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X${display_number}" ] && break
        sleep 0.1
    done
fi
