#!/usr/bin/env bash
# Builds the Debian package from build/ (made by setup-and-test.sh), checks it with lintian,
# appstreamcli and desktop-file-validate, installs it, runs the installed programs (versions,
# the virtual module, a read with the installed tool), checks the monitor's systemd unit
# (systemd-analyze verify, and a sandbox rated OK or better) and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
trap 'echo "package-check: failed at line $LINENO" >&2' ERR

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
deb="build/trv572_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd build && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package-check: $deb was not built" >&2; exit 1; }
echo "package-check: built $deb"

status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
printf '%s\n' "$report" | grep -v 'running with root privileges' || true
[ "$status" -eq 0 ] || { echo "package-check: lintian found errors" >&2; exit 1; }
appstreamcli validate --no-net build/packaging/*.metainfo.xml
desktop-file-validate packaging/trv572.desktop

was_installed=0
dpkg -s trv572 >/dev/null 2>&1 && was_installed=1
work=$(mktemp -d)
sim=""
cleanup() {
    [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
    rm -rf "$work"
    if [ "$was_installed" -eq 0 ]; then
        $SUDO apt-get purge -y -qq trv572 >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT

# Without its recommended fonts and translations: the programs must run on what it depends on.
$SUDO apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
for program in trv572 trv572ctl trv572-sim; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] ||
        { echo "package-check: $program is not installed in /usr/bin" >&2; exit 1; }
done
test "$(/usr/bin/trv572ctl --version)" = "trv572ctl $version"
test "$(/usr/bin/trv572-sim --version)" = "trv572-sim $version"
test "$(QT_QPA_PLATFORM=offscreen /usr/bin/trv572 --version)" = "trv572 $version"
test -f /etc/trv572/masters.conf
/usr/bin/trv572ctl paths | grep -qx "masters.conf	/etc/trv572/masters.conf"
test -f /usr/share/man/man1/trv572ctl.1.gz
# The manual the window's F1 opens, in both languages, with every picture it shows.
scripts/check-manual.sh /usr/share/doc/trv572/manual
# The command-line tool loads no graphical library; its PDF reports come from the printer.
! ldd /usr/bin/trv572ctl | grep -q libQt6Gui ||
    { echo "package-check: trv572ctl links the graphical part of Qt" >&2; exit 1; }
/usr/bin/trv572ctl report -o "$work/defaults.pdf" defaults
test "$(head -c 4 "$work/defaults.pdf")" = "%PDF"

# The monitor's unit runs the installed tool; systemd takes it, and rates its sandbox OK or
# better: an exposure of at most 4.9 ("--threshold" counts in tenths). Offline, so no
# running systemd is needed (systemd 250 or later).
unit=/lib/systemd/system/trv572-monitor@.service
grep -q '^ExecStart=/usr/bin/trv572ctl ' "$unit"
systemd-analyze verify --man=no "$unit"
systemd-analyze security --offline=true --threshold=49 "$unit" | tail -1
echo "package-check: $unit verified, its sandbox rated OK or better"

# The installed virtual module and the installed tool, over a pseudo-terminal.
/usr/bin/trv572-sim --link "$work/tty" --no-pacing --module-version 19 </dev/null >"$work/sim.out" &
sim=$!
for _ in $(seq 100); do grep -q '^ready ' "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
test "$(/usr/bin/trv572ctl --port "$work/tty" version)" = "1.9"
/usr/bin/trv572ctl --quiet --port "$work/tty" read-config -o "$work/module.Qcf"
test "$(stat -c %s "$work/module.Qcf")" -eq 1025
echo "package-check: installed programs run; version and configuration read from trv572-sim"
