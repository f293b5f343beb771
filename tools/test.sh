#!/usr/bin/env bash
# Builds the test suite and runs it.
#   tools/test.sh                 the whole suite (optimised build with debug info)
#   tools/test.sh --sanitize      the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/test.sh --tsan          the same under ThreadSanitizer
# Further arguments go to ctest (for example -R Vst3); TARSEL2_JOBS limits build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache (when installed) shares its cache between build folders of this checkout.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

build=build/tests
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)

case "${1:-}" in
    --sanitize) shift; build=build/asan; config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DTARSEL2_SANITIZE=address;undefined" -DTARSEL2_BUILD_BENCH=OFF) ;;
    --tsan)     shift; build=build/tsan; config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DTARSEL2_SANITIZE=thread" -DTARSEL2_BUILD_BENCH=OFF) ;;
esac

cmake -S . -B "$build" -G Ninja "${config[@]}"
cmake --build "$build" ${TARSEL2_JOBS:+-j "$TARSEL2_JOBS"}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
