#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the Windows cross-build and its checks under
# Wine need beyond scripts/setup.sh's. Packages already present are left alone.
set -euo pipefail

# The MinGW-w64 compilers of the posix thread model (with std::thread), which bring MinGW's
# binutils and Windows headers; libpng and libjpeg headers for the image-codec stand-ins; Wine
# and pefile for the checks, and what the Linux side of the checks builds with.
packages=(
    cmake ninja-build ccache juce-modules-source
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libpng-dev libjpeg-dev
    wine64 wine python3-pefile
    g++ libgtest-dev xvfb xauth patch
)

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
