#!/usr/bin/env bash
# Takes the metainfo's screenshots from the real window, started against trv572-sim as
# run-with-sim.sh starts it, under Xvfb: packaging/screenshots/config-manager.png and live.png.
# Run it after a change to the window and commit the pictures (the metainfo's sizes are
# read from them when configuring). Needs build/ (trv572, trv572-sim), xvfb-run, xdotool and
# ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TRV572_UNDER_XVFB:-}" ]; then
    # 1280x800: the window's own size fits with room; no window manager, so no frame.
    exec xvfb-run -a -s "-screen 0 1280x800x24" env TRV572_UNDER_XVFB=1 "$0" "$@"
fi
out=packaging/screenshots
mkdir -p "$out"
work=$(mktemp -d)
link="$work/tty"
mkfifo "$work/ctl"
build/bin/trv572-sim --link "$link" < "$work/ctl" > /dev/null &
sim=$!
exec 3>"$work/ctl"
gui=""
trap 'kill $gui $sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

# A fresh home and program directory: no pw.dat, so an empty password logs in as Engineer.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    TRV572_HOME="$work/home" TRV572_PORTS="COM1=$link" LANG=C.UTF-8 build/bin/trv572 &
gui=$!
login=$(timeout 20 xdotool search --sync --onlyvisible --pid "$gui" | head -n 1)
[ -n "$login" ] || { echo "take-screenshots: the login window did not appear" >&2; exit 1; }
sleep 1
# The login: "English" (the right-hand choice of the language box), then OK.
xdotool mousemove --window "$login" 225 46 click 1
sleep 0.5
xdotool key --window "$login" Return
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$gui" 2>/dev/null | grep -vx "$login" | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "take-screenshots: the main window did not appear" >&2; exit 1; }

# Waits until two pictures a second apart are the same: the window has settled.
shoot() {
    local file=$1 previous=""
    for _ in $(seq 20); do
        sleep 1
        # -strip: no time stamps, so a settled window gives the same bytes.
        import -window "$window" -strip "$work/shot.png"
        local sum
        sum=$(md5sum < "$work/shot.png")
        [ "$sum" = "$previous" ] && break
        previous=$sum
    done
    cp "$work/shot.png" "$file"
    echo "take-screenshots: $file"
}

# An Engineer lands on the Config Manager page; Remote supervision is two tabs on.
shoot "$out/config-manager.png"
xdotool key --window "$window" ctrl+Tab ctrl+Tab
shoot "$out/live.png"
