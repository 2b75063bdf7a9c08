#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that the build, the tools and the tests need.
# Packages already present are left alone, so a second run costs only the check.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev
    libflac-dev libvorbis-dev libogg-dev
    libpng-dev libjpeg-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    xvfb xauth curl sox patch
)

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
