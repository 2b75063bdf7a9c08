#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite in a Release build, the
# Windows cross-build and its checks under Wine, then the tests labelled "sanitize" again in a
# ThreadSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/xvfb.sh

BUILD_DIR=build bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 900)

# The Windows x64 build, cross-compiled with MinGW-w64, and its checks under Wine.
bash scripts/windows-build.sh
LINUX_BUILD_DIR=build bash scripts/windows-check.sh

if [ -n "$(cd build && ctest -N -L sanitize | grep 'Test *#' || true)" ]; then
    # Only the suites that hold sanitize-labelled tests are built again.
    BUILD_DIR=build-tsan BUILD_TARGETS="VentrelEditorTests VentrelCloudTests VentrelJobWindowTests" \
        bash scripts/build.sh -DVENTREL_SANITIZER=thread -DVENTREL_BUILD_BENCHMARKS=OFF
    (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -L sanitize)
fi
