#!/bin/sh
# Makes docs/screenshot.png: the demo in an Xvfb of its own after a short
# scripted session (a typed word added to the first list, scrolled into view
# and selected, the first spinner stepped up).
#   tools/screenshot.sh [demo binary]     default: build/demo/velorinth_demo
# Needs xvfb, xdotool, x11-xkb-utils, x11-apps and imagemagick (scripts/deps test).
set -eu
cd "$(dirname "$0")/.."
demo=$(realpath "${1:-build/demo/velorinth_demo}")
out=docs/screenshot.png

work=$(mktemp -d)
xpid=""
dpid=""
cleanup() {
    # the demo first, and to its end: it must not see its display go away
    [ -n "$dpid" ] && kill "$dpid" 2>/dev/null && wait "$dpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# the server picks a free display itself and names it on its standard output
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -ac >"$work/display" 2>/dev/null &
xpid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
n=$(cat "$work/display")
export DISPLAY=:$n
# xdotool reads the text it types as UTF-8
export LC_ALL=C.UTF-8
setxkbmap hu

(cd "$work" && exec env -i DISPLAY=:$n "$demo" >out.txt) &
dpid=$!
win=$(xdotool search --sync --pid $dpid | head -n 1)

# xdotool's own delays keep SDL from taking quick repeats of a key for key repeat
x() { xdotool "$@"; sleep 0.03; }
x mousemove --window "$win" 590 590
x mousemove --window "$win" 50 65 click 1
x type --delay 40 "Szőlő"
x mousemove --window "$win" 180 65 click 1
x mousemove --window "$win" 400 100 click --repeat 13 --delay 40 5
x mousemove --window "$win" 400 205 click 1
x mousemove --window "$win" 72 97 click --repeat 3 --delay 40 1
x mousemove --window "$win" 590 590
# F1 saves once every event before it has been drawn
x key F1
tries=0
until grep -q "file letrehozva!" "$work/out.txt" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || { echo "the demo did not confirm the save" >&2; exit 1; }
    sleep 0.05
done
xwd -silent -id "$win" | convert xwd:- "png:$out"
echo "wrote $out"
