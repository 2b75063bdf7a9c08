#!/usr/bin/env bash
# Checks that hold between the Linux and the Windows build of the plug-in, each one loaded by
# the vsthost of its own platform (the Windows one through the Wine wrapper).
#
# usage: cross_build_checks.sh <check> <linux vsthost> <linux bundle> <windows vsthost> <windows dll>
#   same-host-view          both report the same identity, buses, layouts and parameters
#   same-saved-state        both save the same bytes for the same settings
#   state-windows-to-linux  a state saved on Windows restores on Linux
#   state-linux-to-windows  a state saved on Linux restores on Windows
set -euo pipefail

check=$1
linux_host=$2 linux_bundle=$3 windows_host=$4 windows_bundle=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

# The host's report without its "file:" line, the one line that names a path of its platform.
host_view() { "$1" info "$2" | grep -v '^file: '; }

# A state with marking off and intensity 0.3, saved by one platform's host ($1, $2), is loaded by
# the other's ($3, $4) for an offline render, which must then leave the signal bit-identical; the
# restored instance must save the very bytes it was given.
state_crosses() {
    local saving_host=$1 saving_plugin=$2 restoring_host=$3 restoring_plugin=$4

    "$saving_host" save-state "$saving_plugin" "$work/saved.state" --param mavelingEnabled=0 --param mavelingIntensity=0.3
    "$restoring_host" generate "$work/input.wav" --seconds 2 --rate 48000 --channels 2
    "$restoring_host" render "$restoring_plugin" "$work/input.wav" "$work/output.wav" \
        --mode offline --state-in "$work/saved.state" --state-out "$work/resaved.state"

    local comparison
    comparison=$("$restoring_host" compare "$work/input.wav" "$work/output.wav")
    echo "$comparison"
    grep -qx 'bit-identical: yes' <<<"$comparison" || fail "the restored instance marked the render"
    cmp "$work/saved.state" "$work/resaved.state" || fail "the restored instance saves other bytes than it was given"
}

case "$check" in
    same-host-view)
        diff <(host_view "$linux_host" "$linux_bundle") <(host_view "$windows_host" "$windows_bundle") \
            || fail "the Windows build reports itself differently from the Linux build"
        host_view "$windows_host" "$windows_bundle" | head -5
        ;;
    same-saved-state)
        "$linux_host" save-state "$linux_bundle" "$work/linux.state" --param mavelingEnabled=0 --param mavelingIntensity=0.3
        "$windows_host" save-state "$windows_bundle" "$work/windows.state" --param mavelingEnabled=0 --param mavelingIntensity=0.3
        cmp "$work/linux.state" "$work/windows.state" || fail "the two builds save different bytes"
        echo "both saved $(wc -c <"$work/linux.state") identical bytes"
        ;;
    state-windows-to-linux)
        state_crosses "$windows_host" "$windows_bundle" "$linux_host" "$linux_bundle"
        ;;
    state-linux-to-windows)
        state_crosses "$linux_host" "$linux_bundle" "$windows_host" "$windows_bundle"
        ;;
    *)
        echo "unknown check: $check" >&2
        exit 2
        ;;
esac
