#!/bin/sh
# Installs Velorinth into temporary prefixes and builds and runs a small
# outside program against each, with find_package and with pkg-config, in
# an environment without LD_LIBRARY_PATH:
#  - the build tree under test, as it is (static or shared);
#  - a second build of the other kind, configured as a user would on a
#    machine without GoogleTest, which also shows that installing needs no
#    test dependency (the test kit included).
# Beside that program, kit/ tests a form of its own with the test kit.
#   run.sh <build dir> <source dir of the outside program>
set -eu
build=$1
src=$2
project=$(cd "$src/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset LD_LIBRARY_PATH

consume() {  # <prefix> <kind>
    prefix=$1
    test -f "$prefix/include/velorinth/form.hpp"
    test -x "$prefix/bin/velorinth_demo"
    libdir=$prefix/lib
    if [ "$2" = shared ]; then
        # a versioned soname, and the library itself beside its link name
        readelf -d "$libdir/libvelorinth_widgets.so" | grep -q 'SONAME.*libvelorinth_widgets\.so\.[0-9]'
        readelf -d "$libdir/libvelorinth_genv.so" | grep -q 'SONAME.*libvelorinth_genv\.so\.[0-9]'
    fi

    echo "== $2, find_package"
    cmake -S "$src" -B "$tmp/$2-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$tmp/$2-cmake" >/dev/null
    # installed, the program keeps finding the libraries
    cmake --install "$tmp/$2-cmake" --prefix "$tmp/$2-app" >/dev/null
    SDL_VIDEODRIVER=dummy "$tmp/$2-app/bin/consumer"

    echo "== $2, pkg-config"
    flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs velorinth)
    c++ -std=c++17 "$src/main.cpp" $flags -o "$tmp/$2-pc-consumer"
    SDL_VIDEODRIVER=dummy "$tmp/$2-pc-consumer"

    # an outside program that tests its own form with the test kit
    test -f "$prefix/include/velorinth/testing.hpp"
    echo "== $2, the test kit, find_package"
    cmake -S "$src/kit" -B "$tmp/$2-kit" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$tmp/$2-kit" >/dev/null
    SDL_VIDEODRIVER=dummy "$tmp/$2-kit/consumer"
    echo "== $2, the test kit, pkg-config velorinth-testing"
    flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs velorinth-testing)
    c++ -std=c++17 "$src/kit/main.cpp" $flags -o "$tmp/$2-kit-pc"
    SDL_VIDEODRIVER=dummy "$tmp/$2-kit-pc"
}

cmake --install "$build" --prefix "$tmp/first" >/dev/null
if [ -e "$tmp/first/lib/libvelorinth_genv.so" ]; then first=shared other=static other_shared=OFF
else first=static other=shared other_shared=ON; fi
consume "$tmp/first" $first

cmake -S "$project" -B "$tmp/other-build" -DBUILD_SHARED_LIBS=$other_shared -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$tmp/other-configure.log"
grep -q 'tests off' "$tmp/other-configure.log"
cmake --build "$tmp/other-build" -j4 >/dev/null
cmake --install "$tmp/other-build" --prefix "$tmp/other" >/dev/null
consume "$tmp/other" $other
