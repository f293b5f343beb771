#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Idempotent: when everything
# is there already it changes nothing.
#   tools/install-packages.sh           what building every deliverable and the demo need
#   tools/install-packages.sh --tests   that, and what only the test suite needs
set -euo pipefail

packages=(
    # toolchain and JUCE; libcurl (the OpenSSL flavour, whose libcurl.so.4 every
    # distribution has) before JUCE, so that it satisfies JUCE's curl dependency
    libcurl4-openssl-dev
    juce-modules-source cmake g++ make ninja-build pkg-config ccache
    libvorbis-dev libflac-dev libogg-dev zlib1g-dev
    # plug-in interfaces: CLAP 1.1 headers (inside dpf-source), free VST 2 headers
    dpf-source fst-dev
)

if [ "${1:-}" = "--tests" ]; then
    packages+=(
        # test and benchmark frameworks
        libgtest-dev libbenchmark-dev
        # independent hosts for the format tests: Ardour's scanners and Lua session
        # host (VST3, VST 2.4), Qtractor's scan helper (CLAP, VST 2.4)
        ardour qtractor
        # headless GUI tests and the format editors under a virtual X server
        xvfb xauth
        # sound checks; python3 and oggenc regenerate the embedded sounds
        sox vorbis-tools python3
        # the art generator's reproducibility check draws with cairo and reads
        # glyph outlines with fonttools
        python3-cairo python3-fonttools
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
