#!/bin/sh
# The Windows zip as a user gets it, unpacked in a folder of its own:
#  - it holds the headers, both kinds of library and the package files, and
#    every program in it is a GUI program (no console window of its own);
#  - an outside program builds against it with find_package (the static
#    libraries) and with pkg-config (the DLLs), and runs;
#  - the demo runs under Wine in a fresh Wine prefix with nothing else
#    installed (no WINEPATH: only the zip's own DLLs), in a real X server,
#    and F1 writes widgetItems.txt and prints its confirmation.
#   windows_package.sh <Windows build dir> <source dir of the outside program>
# Needs the package target built, Xvfb, xdotool and Wine.
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
project=$(cd "$src/../.." && pwd)
tmp=$(mktemp -d)
xvfb=""
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    for p in "$tmp/wine" "$tmp/fresh-wine"; do [ ! -d "$p" ] || WINEPREFIX="$p" wineserver -k 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
host=x86_64-w64-mingw32
wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine)
unset WINEPATH
export WINEDEBUG=-all

# SDL for Windows, as the build found it
sdl_prefix=$(sed -n 's/^VELORINTH_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")
zip=$(ls "$build"/velorinth-*-windows-x86_64.zip 2>/dev/null) || {
    echo "no zip in $build: build the package target first (cmake --build $build --target package)"
    exit 1
}
unzip -q "$zip" -d "$tmp/unpacked"
root=$(echo "$tmp"/unpacked/velorinth-*)

echo "== what the zip holds"
for f in README.txt include/velorinth/graphics.hpp include/velorinth/form.hpp include/velorinth/testing.hpp \
    lib/libvelorinth_genv.a lib/libvelorinth_widgets.a lib/libvelorinth_genv.dll.a lib/libvelorinth_widgets.dll.a \
    bin/libvelorinth_genv.dll bin/libvelorinth_widgets.dll bin/libSDL-1-2-0.dll bin/libSDL_ttf-2-0-0.dll \
    lib/cmake/velorinth/velorinthConfig.cmake lib/pkgconfig/velorinth.pc bin/velorinth_demo.exe bin/hello.exe; do
    test -f "$root/$f" || { echo "missing: $f"; exit 1; }
done
for exe in "$root"/bin/*.exe; do
    $host-objdump -p "$exe" | grep -q 'Subsystem.*Windows GUI' || { echo "not a GUI program: $exe"; exit 1; }
done

echo "== an outside program, find_package"
cmake -S "$src" -B "$tmp/app" -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64.cmake" \
    -DVELORINTH_WINDOWS_PREFIX="$sdl_prefix" -Dvelorinth_DIR="$root/lib/cmake/velorinth" >/dev/null
cmake --build "$tmp/app" >/dev/null
SDL_VIDEODRIVER=dummy WINEPREFIX="$tmp/wine" WINEPATH="$root/bin" "$wine" "$tmp/app/consumer.exe"

echo "== an outside program, pkg-config"
# SDL's own .pc files come from where SDL was installed.
flags=$(PKG_CONFIG_LIBDIR="$root/lib/pkgconfig:$sdl_prefix/lib/pkgconfig" pkg-config --cflags --libs velorinth)
$host-g++-posix -std=c++17 "$src/main.cpp" $flags -o "$tmp/pc-consumer.exe"
SDL_VIDEODRIVER=dummy WINEPREFIX="$tmp/wine" WINEPATH="$root/bin" "$wine" "$tmp/pc-consumer.exe"

echo "== the demo, in a fresh Wine prefix, with nothing else installed"
Xvfb -displayfd 3 -noreset -screen 0 800x700x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
for i in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"
mkdir "$tmp/work"
(cd "$tmp/work" && WINEPREFIX="$tmp/fresh-wine" "$wine" "$root/bin/velorinth_demo.exe" >"$tmp/out" 2>&1) &
window=""
for i in $(seq 300); do
    window=$(xdotool search --name '^SDL_app$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the demo's window did not appear"; cat "$tmp/out"; exit 1; }
# No window manager gives it the focus: the test does, with the pointer in it.
xdotool windowfocus --sync "$window" mousemove --window "$window" 300 500 sleep 0.3 key F1
for i in $(seq 100); do grep -q 'file letrehozva!' "$tmp/out" && break; sleep 0.1; done
grep -q 'file letrehozva!' "$tmp/out" || { echo "no confirmation:"; cat "$tmp/out"; exit 1; }
printf '5\n-20\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday\nSunday\nJanuary\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember\nAnastasia\nEve\nEmily\nRose\nNatalie\nEmma\nCaroline\nKeira\n' >"$tmp/expected"
cmp "$tmp/expected" "$tmp/work/widgetItems.txt"
xdotool windowclose "$window" 2>/dev/null || xdotool key --window "$window" alt+F4
echo "windows package: ok"
