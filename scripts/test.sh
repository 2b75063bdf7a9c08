#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite in a Release build, the
# Windows cross-build and its checks under Wine, the whole suite again in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the tests labelled "sanitize" in a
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

# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer over every suite: the
# plug-in's code in-process, and the sanitized bundle through the sanitized vsthost. A Debug
# build: it compiles fastest and keeps JUCE's own assertions on. A report ends the program that
# met it and is written to build-asan/sanitizer-reports, so that one in a helper process fails
# the run too.
BUILD_DIR=build-asan bash scripts/build.sh -DCMAKE_BUILD_TYPE=Debug \
    -DVENTREL_SANITIZER=address,undefined -DVENTREL_BUILD_BENCHMARKS=OFF
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
asan_status=0
(cd build-asan && ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 log_path=$reports/asan" \
    UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 log_path=$reports/ubsan" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 900) || asan_status=$?
if grep -l -E "ERROR: |runtime error:" "$reports"/* 2>/dev/null; then
    cat "$reports"/* >&2
    echo "The sanitizers reported the errors above" >&2
    exit 1
fi
[ "$asan_status" -eq 0 ] || exit "$asan_status"

if [ -n "$(cd build && ctest -N -L sanitize | grep 'Test *#' || true)" ]; then
    # Only the suites that hold sanitize-labelled tests are built again.
    BUILD_DIR=build-tsan BUILD_TARGETS="VentrelEditorTests VentrelCloudTests VentrelJobWindowTests" \
        bash scripts/build.sh -DVENTREL_SANITIZER=thread -DVENTREL_BUILD_BENCHMARKS=OFF
    (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -L sanitize)
fi
