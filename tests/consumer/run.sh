#!/bin/sh
# Installs the built tree into a temporary prefix, then builds and runs a
# small outside program against it twice: with find_package and with pkg-config.
#   run.sh <build dir> <source dir of the outside program> [pkg-config module]
set -eu
build=$1
src=$2
module=${3:-velorinth}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -f "$tmp/prefix/include/velorinth/graphics.hpp"
test -x "$tmp/prefix/bin/velorinth_demo"

echo "== find_package"
cmake -S "$src" -B "$tmp/cmake" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake" >/dev/null
SDL_VIDEODRIVER=dummy "$tmp/cmake/consumer"

echo "== pkg-config"
flags=$(PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig" pkg-config --cflags --libs "$module")
c++ -std=c++17 "$src/main.cpp" $flags -o "$tmp/pc-consumer"
SDL_VIDEODRIVER=dummy "$tmp/pc-consumer"
