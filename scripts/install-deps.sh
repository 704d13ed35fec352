#!/usr/bin/env bash
# Debian 12 packages for building, testing and packaging; with --run also what showing the
# window needs (a virtual display when there is none), with --bench what the benchmarks need.
#   build and tests: cmake ninja-build g++ make ccache pkg-config, the Qt, libsodium and libmosquitto
#     headers; mosquitto and mosquitto-clients (the MQTT tests' broker and subscriber), openssl (the
#     bridge test's certificates),
#     qt6-qpa-plugins (the tests' offscreen windows), qt6-translations-l10n (Qt's own
#     buttons in Chinese, tested), fonts-noto-cjk (the Chinese captions, in the manual's
#     pictures too)
#   package: dpkg-dev and file (the library dependencies), appstream, lintian, bash-completion
#     (the completion checked), python3-jsonschema (the schema checked against its draft),
#     desktop-file-utils (scripts/package-check.sh)
#   metrics: qt6-httpserver-dev, which needs qt6-websockets-dev for its CMake files and does
#     not pull it in; prometheus (promtool and a real server for the metrics tests)
#   --bench: mbpoll (the start-up beside it), time and bc (bench/startup_bench.sh)
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
run=()
[ "${1:-}" = "--run" ] && run=(xvfb xauth)
[ "${1:-}" = "--bench" ] && run=(mbpoll time bc)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    cmake ninja-build g++ make ccache pkg-config file dpkg-dev \
    qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-translations-l10n \
    libqt6svg6 qt6-qpa-plugins libsodium-dev libmosquitto-dev mosquitto mosquitto-clients openssl \
    qt6-httpserver-dev qt6-websockets-dev prometheus \
    fonts-noto-cjk appstream lintian desktop-file-utils bash-completion python3-jsonschema \
    "${run[@]}" >/dev/null
