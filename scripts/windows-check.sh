#!/usr/bin/env bash
# Checks the Windows cross-build (scripts/windows-build.sh, in ${WINDOWS_BUILD_DIR:-build-win}) on
# this machine under Wine: the DLL's version block, exports and imports; the end-to-end suite of
# the Linux build with the Windows host and plug-in; the Windows test program; and, with the Linux
# build in ${LINUX_BUILD_DIR-build} (set it empty to leave these out), that both builds report,
# save and restore alike, and one whole cloud job through the plug-in's window against the Linux
# stand-in service. Wine runs in a private prefix, removed afterwards, and windows on a private
# Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/windows-setup.sh
source scripts/xvfb.sh

windows_dir=$PWD/${WINDOWS_BUILD_DIR:-build-win}
linux_dir=${LINUX_BUILD_DIR-build}
[ -z "$linux_dir" ] || linux_dir=$(realpath "$linux_dir")
checks_dir=${WINDOWS_CHECKS_DIR:-build-win-checks}

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/ventrel-wine-XXXXXX)
export WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs .NET or an HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop_wine() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap stop_wine EXIT

wineserver -p    # stays up between the many short Wine runs of the checks
wineboot --init >/dev/null 2>&1

cmake -S tests/windows -B "$checks_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVENTREL_WINDOWS_BUILD_DIR="$windows_dir" -DVENTREL_LINUX_BUILD_DIR="$linux_dir"
cmake --build "$checks_dir" --parallel "$(nproc)"
# A Wine process now and then ends with status 1 and no output while many start at once (seen
# once in a few dozen runs, on a different check each time): a check that fails is run once more.
(cd "$checks_dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2)

# A picture of the plug-in's window as the Windows build shows it under Wine, to look at.
"$checks_dir/wine-vsthost.sh" snapshot \
    "$windows_dir/VentrelMavel_artefacts/Release/VST3/Ventrel Mavel.vst3" \
    "$checks_dir/window-under-wine.png"
echo "The window under Wine: $checks_dir/window-under-wine.png"
