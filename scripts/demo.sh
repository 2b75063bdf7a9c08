#!/usr/bin/env bash
# Sets everything up, builds, installs the plug-in into ~/.vst3 (replacing any older copy), then
# renders a short test signal offline through the installed plug-in with the bundled host
# program and shows what the plug-in changed. The files stay in <build>/demo to listen to.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Only what the demo runs: the plug-in's bundle and the host program (tests and benchmarks are
# built by scripts/test.sh).
BUILD_TARGETS="VentrelMavel_VST3 vsthost" bash scripts/build.sh

build_dir=${BUILD_DIR:-build}
bundle_name="Ventrel Mavel.vst3"
vsthost="$build_dir/tools/host/vsthost_artefacts/Release/vsthost"
installed_bundle="$HOME/.vst3/$bundle_name"
demo_dir="$build_dir/demo"

mkdir -p "$HOME/.vst3" "$demo_dir"
rm -rf "$installed_bundle"
cp -R "$build_dir/VentrelMavel_artefacts/Release/VST3/$bundle_name" "$installed_bundle"

echo
echo "Installed $installed_bundle:"
"$vsthost" info "$installed_bundle" | grep -E '^(name|manufacturer|version|category|parameter [0-9]+ name):'

echo
echo "Rendering a 3-second test signal offline, as a DAW's export would..."
"$vsthost" generate "$demo_dir/input.wav" --seconds 3
"$vsthost" render "$installed_bundle" "$demo_dir/input.wav" "$demo_dir/offline.wav" --mode offline
"$vsthost" render "$installed_bundle" "$demo_dir/input.wav" "$demo_dir/realtime.wav" --mode realtime

echo
echo "Input against the offline render:"
comparison=$("$vsthost" compare "$demo_dir/input.wav" "$demo_dir/offline.wav")
echo "$comparison" | sed 's/^/  /'

field() { echo "$comparison" | sed -n "s/^$1: //p"; }
echo
if [ "$(field bit-identical)" = yes ]; then
    echo "The offline render is bit-identical to the input: nothing was marked."
else
    echo "The offline render carries faint marks: it differs from the input by at most $(field 'max abs difference'),"
    echo "and by $(field 'rms difference') on average (RMS) - far below the signal itself."
fi

if "$vsthost" compare "$demo_dir/input.wav" "$demo_dir/realtime.wav" | grep -q '^bit-identical: yes'; then
    echo "A real-time render of the same file (playback) leaves the audio bit-identical."
else
    echo "A real-time render of the same file differs from the input, which it should not."
fi

echo
echo "Files: $demo_dir/input.wav, offline.wav, realtime.wav"
