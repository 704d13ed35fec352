#!/usr/bin/env bash
# Debian 12 packages for building, testing, packaging and running under a virtual display.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    cmake g++ make ccache pkg-config ca-certificates file dpkg-dev \
    qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-translations-l10n \
    libqt6svg6 qt6-qpa-plugins libsodium-dev libmosquitto-dev mosquitto mosquitto-clients \
    appstream lintian desktop-file-utils bash-completion python3-jsonschema \
    xvfb xauth fonts-noto-cjk xdotool imagemagick poppler-utils >/dev/null
