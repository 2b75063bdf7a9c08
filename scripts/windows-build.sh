#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-in bundle, the Windows build of vsthost and the Windows test
# program with MinGW-w64, in Release, into ${WINDOWS_BUILD_DIR:-build-win}. Extra arguments go to CMake's configure step
# (for example -DVENTREL_CLOUD_BASE_URL=...). The bundle lands in
# <build>/VentrelMavel_artefacts/Release/VST3/Ventrel Mavel.vst3, its DLL in Contents/x86_64-win.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/windows-setup.sh

build_dir=${WINDOWS_BUILD_DIR:-build-win}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows/MinGW-w64-x86_64.cmake" \
    -DVENTREL_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$build_dir" --parallel "$(nproc)" --target VentrelMavel_VST3 vsthost VentrelWineTests
