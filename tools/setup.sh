#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds every deliverable in Release and renders
# a demo signal through the built VST3 at its default settings.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache (when installed) shares its cache between build folders of this checkout.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

tools/install-packages.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARSEL2_BUILD_TESTS=OFF -DTARSEL2_BUILD_BENCH=OFF
cmake --build "$build"

vst3="$build/plugin/tarsel2_plugin_artefacts/Release/VST3/Tarsel 2.vst3"
"$build/tools/tarsel2-render" "$vst3" --signal bursts --seconds 4 --tail 2 --output build/demo.wav
echo "Rendered build/demo.wav (play it with: aplay build/demo.wav, or sox's play)"
