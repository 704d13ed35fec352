#!/usr/bin/env bash
# Builds the Debian package from build/ (made by setup-and-test.sh), checks it with lintian,
# appstreamcli and desktop-file-validate, installs it, runs the installed programs (versions,
# the virtual module, a read with the installed tool), checks the monitor's systemd unit
# (systemd-analyze verify, and a sandbox rated OK or better), the schema, the completion and
# the documentation, then removes and purges the package with a monitor instance enabled.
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
report=$(lintian --pedantic --display-info --fail-on error "$deb" 2>&1) || status=$?
printf '%s\n' "$report" | grep -v 'running with root privileges' || true
[ "$status" -eq 0 ] || { echo "package-check: lintian found errors" >&2; exit 1; }
# Built with the distribution's hardening (dpkg-buildflags) and stripped as dh_strip does.
if printf '%s\n' "$report" | grep -E ': (hardening-[a-z-]+|binary-has-unneeded-section)'; then
    echo "package-check: lintian names a hardening tag" >&2
    exit 1
fi
# The maintainer scripts that stop, disable and reload the monitor's instances.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for script in postinst prerm postrm conffiles; do
    printf '%s\n' "$control" | grep -qx "\./$script" ||
        { echo "package-check: the package has no $script" >&2; exit 1; }
done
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
zcat /usr/share/man/man1/trv572ctl.1.gz | grep -qE '^\.TH TRV572CTL 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"'
# The system's port table is a conffile in /etc, never beside the program.
dpkg-query -W -f='${Conffiles}\n' trv572 | grep -q '^ /etc/trv572/ports.conf '
/usr/bin/trv572ctl paths | grep -qx "ports.conf	/etc/trv572/ports.conf"
# The schema as the tool prints it, in the data and the documentation directories.
for file in /usr/share/trv572/trv572-readings.schema.json \
    /usr/share/doc/trv572/trv572-readings.schema.json; do
    cmp <(/usr/bin/trv572ctl schema --format json) "$file"
done
for file in README.md.gz NEWS.gz copyright changelog.gz; do
    test -f "/usr/share/doc/trv572/$file"
done
# Bash completion: the commands come from the installed tool.
completion=/usr/share/bash-completion/completions/trv572ctl
test -f "$completion"
words=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_WORDS=(trv572ctl sch); COMP_CWORD=1; COMP_LINE="trv572ctl sch"; COMP_POINT=${#COMP_LINE}
    _trv572ctl trv572ctl sch trv572ctl; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion")
[ "$words" = schema ] || { echo "package-check: completion of 'sch' gave '$words'" >&2; exit 1; }
words=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_WORDS=(trv572ctl schema --format ""); COMP_CWORD=3; COMP_LINE="trv572ctl schema --format "
    COMP_POINT=${#COMP_LINE}; _trv572ctl trv572ctl "" --format; printf "%s " "${COMPREPLY[@]}"' \
    _ "$completion")
[ "$words" = "json markdown " ] ||
    { echo "package-check: completion of schema --format gave '$words'" >&2; exit 1; }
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

# Remove and purge with an enabled monitor: "systemctl enable" makes the link (deb-systemd-helper
# records its own), remove keeps the enablement of a package whose settings stay, purge takes
# both away, and nothing of the instance is left behind.
if [ "$was_installed" -eq 0 ]; then
    wants=/etc/systemd/system/multi-user.target.wants/trv572-monitor@pkgcheck.service
    if ! systemctl enable trv572-monitor@pkgcheck.service >/dev/null 2>&1 || [ ! -L "$wants" ]; then
        mkdir -p "$(dirname "$wants")"
        ln -sf "$unit" "$wants"
    fi
    # As a package's postinst enables a unit (the helper works only inside dpkg's scripts).
    DPKG_MAINTSCRIPT_PACKAGE=trv572 DPKG_MAINTSCRIPT_NAME=postinst \
        deb-systemd-helper enable trv572-monitor@pkgcheck2.service 2>/dev/null || true
    test -L "$wants"
    test -L "${wants%@*}@pkgcheck2.service"
    $SUDO apt-get remove -y -qq trv572 >/dev/null
    test ! -e "$unit"
    test -L "$wants" # disabled only on purge, as for any unit
    $SUDO apt-get purge -y -qq trv572 >/dev/null
    leftovers=$(find /etc/systemd/system /var/lib/systemd/deb-systemd-helper-enabled \
        /var/lib/systemd/deb-systemd-helper-masked -name 'trv572-monitor@*' 2>/dev/null || true)
    [ -z "$leftovers" ] ||
        { echo "package-check: purge left $leftovers" >&2; exit 1; }
    test ! -e /etc/trv572/ports.conf
    echo "package-check: remove and purge with enabled monitors leave nothing behind"
fi
