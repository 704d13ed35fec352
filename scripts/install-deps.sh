#!/usr/bin/env bash
# Debian 12 packages for building, testing and running under a virtual display.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    cmake g++ make pkg-config ca-certificates \
    qt6-base-dev qt6-serialport-dev libsodium-dev \
    xvfb xauth fonts-noto-cjk xdotool imagemagick >/dev/null
