#!/bin/sh
# Builds and runs a document's examples, exactly as it shows them, against
# Velorinth installed from a build tree, in an environment without
# LD_LIBRARY_PATH. The code block under a line
#   <!-- example DIR: FILE -->
# is written to DIR/FILE; the one under "<!-- example DIR: commands -->"
# then runs in DIR with sh -e, /some/prefix standing for the install prefix.
# Every example writes its golden images on its first run, so each DIR must
# hold a .bmp afterwards: commands that build nothing or run no test fail.
#   doc_examples.sh <build dir> <markdown file>
set -eu
build=$1
doc=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset LD_LIBRARY_PATH
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
mkdir "$tmp/examples"

awk -v out="$tmp/examples" -v doc="$doc" '
    function fail(what) { printf "%s:%d: %s\n", doc, NR, what > "/dev/stderr"; bad = 1; exit 1 }
    /^<!-- example / {
        if (NF != 5 || $3 !~ /^[A-Za-z0-9_-]+:$/ || $4 !~ /^[A-Za-z0-9_.-]+$/ || $5 != "-->")
            fail("not <!-- example DIR: FILE -->")
        dir = substr($3, 1, length($3) - 1); file = $4; want = 1; next
    }
    want {
        if ($0 !~ /^```/) fail("no code block under the example line")
        path = out "/" dir "/" file
        if (path in seen) fail(dir "/" file " twice")
        seen[path] = 1
        system("mkdir -p \"" out "/" dir "\"")
        printf "" > path
        want = 0; inside = 1; next
    }
    inside && /^```$/ { close(path); inside = 0; next }
    inside { print > path }
    END { if (!bad && (want || inside)) fail("the example block does not end") }
' "$doc"

n=0
for dir in "$tmp"/examples/*/; do
    [ -d "$dir" ] || break
    name=$(basename "$dir")
    [ -f "$dir/commands" ] || { echo "$doc: no commands for the example $name" >&2; exit 1; }
    echo "== $name"
    sed "s|/some/prefix|$tmp/prefix|g" "$dir/commands" >"$tmp/$name.sh"
    (cd "$dir" && sh -e "$tmp/$name.sh")
    if [ -z "$(find "$dir" -name '*.bmp')" ]; then
        echo "$doc: the example $name wrote no golden image, so it ran no check" >&2
        exit 1
    fi
    n=$((n + 1))
done
[ "$n" -gt 0 ] || { echo "$doc: no examples" >&2; exit 1; }
echo "$n examples built and run"
