#!/usr/bin/env bash
# Installs what the tests need when it is missing, builds the test suite and runs it.
#   tools/test.sh                 the whole suite (optimised build with debug information)
#   tools/test.sh --unit          the unit tests only: builds no plug-in and loads none
#   tools/test.sh --sanitize      the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/test.sh --tsan          the whole suite under ThreadSanitizer (CI runs -L threads)
#   tools/test.sh -L gui          the interface tests only, each in a virtual X server
#                                 (TARSEL2_SCREENSHOT_DIR=<folder> keeps their images)
# Further arguments go to ctest (for example -R Vst3 or -L hosted); TARSEL2_JOBS
# limits the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache (when installed) shares its cache between build folders of this checkout.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

tools/install-packages.sh --tests

build=build/tests
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
targets=()
ctest_args=()

case "${1:-}" in
    --unit)     shift; targets=(--target tarsel2_dsp_tests tarsel2_unit_tests); ctest_args=(-L unit) ;;
    --sanitize) shift; build=build/asan; config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DTARSEL2_SANITIZE=address;undefined" -DTARSEL2_BUILD_BENCH=OFF) ;;
    --tsan)     shift; build=build/tsan; config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DTARSEL2_SANITIZE=thread" -DTARSEL2_BUILD_BENCH=OFF) ;;
esac

cmake -S . -B "$build" -G Ninja "${config[@]}"
cmake --build "$build" ${TARSEL2_JOBS:+-j "$TARSEL2_JOBS"} "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

# Under the sanitizers every test runs several times slower and heavier:
# half as many at once keeps the tests that bound time meaningful (and the
# leak checker's stopping of every thread at exit reliable).
jobs="$(nproc)"
[ "$build" != build/tests ] && jobs=$(( jobs > 3 ? jobs / 2 : 2 ))

ctest --test-dir "$build" --output-on-failure -j "$jobs" "${ctest_args[@]}" "$@"
