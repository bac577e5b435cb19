#!/usr/bin/env bash
# The growth benchmark: what one input costs in the same windows of 10, 100
# and 1,000 widgets, in the toolkit and in FLTK 1.3, measured in one run and
# printed as ratios (toolkit / FLTK) and growth exponents, never as times.
#
#   bench/growth.sh [--build DIR] [--reps N] [--cpu-only] [--raw FILE]
#
#   --build DIR   the build folder holding bench/growth_velorinth and, where
#                 FLTK was found, bench/growth_fltk (default: build); it is
#                 configured with -DVELORINTH_BUILD_BENCHMARKS=ON
#   --reps N      repetitions of the CPU time measurement (default 5)
#   --cpu-only    leave out the instruction counts (those need valgrind)
#   --raw FILE    also write the measured lines there
#
# CPU time: each program measures the CPU time of the thread that handles the
# inputs (CLOCK_THREAD_CPUTIME_ID) over about 50 ms of inputs per window. The
# two programs run one after the other, the order swapped every repetition,
# and the median of the repetitions is taken per side. Instructions: each
# window in a process of its own under callgrind, counting the user-space
# instructions of 64 inputs and nothing else (--toggle-collect on the one
# function that makes them). The exponent is log10 of the cost's growth per
# ten times the widgets: 0 for a cost that does not grow, 1 for one that
# grows as the widgets do.
#
# The toolkit runs under SDL's dummy video driver; FLTK needs an X server.
# The script starts Xvfb servers of its own, each on a display the server
# picks (-displayfd): one for the CPU time runs and one for each FLTK window
# counted under callgrind, so that no window is exposed by another's; it
# stops them at the end, also when something fails.
set -euo pipefail

build=build
reps=5
cpu_only=0
raw=
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --reps) reps=$2; shift 2 ;;
        --cpu-only) cpu_only=1; shift ;;
        --raw) raw=$2; shift 2 ;;
        *) sed -n '6,13p' "$0" >&2; exit 2 ;;
    esac
done

toolkit=$build/bench/growth_velorinth
fltk=$build/bench/growth_fltk
if [ ! -x "$toolkit" ]; then
    echo "growth.sh: $toolkit is not built:" >&2
    echo "  cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DVELORINTH_BUILD_BENCHMARKS=ON" >&2
    echo "  cmake --build $build --target growth_velorinth growth_fltk" >&2
    exit 1
fi
if [ ! -x "$fltk" ]; then
    echo "growth.sh: $fltk is not built (FLTK 1.3 was not found): the toolkit's side alone" >&2
    fltk=
fi
if [ "$cpu_only" = 0 ] && ! command -v valgrind > /dev/null; then
    echo "growth.sh: valgrind is not installed: CPU time alone" >&2
    cpu_only=1
fi

tmp=$(mktemp -d)
cleanup() {
    local f pid
    for f in "$tmp"/*xvfb.pid; do
        [ -e "$f" ] || continue
        pid=$(cat "$f")
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

# Starts an Xvfb of its own for the files beginning with $1: $1xvfb.pid, and
# the display the server picked in $1display.
start_xvfb() {
    local at=$1 d=
    mkfifo "${at}displayfd"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset 3> "${at}displayfd" \
        > "${at}xvfb.log" 2>&1 &
    echo $! > "${at}xvfb.pid"
    read -r -t 10 d < "${at}displayfd" || true
    if [ -z "$d" ]; then
        echo "growth.sh: Xvfb named no display within 10 s" >&2
        cat "${at}xvfb.log" >&2
        return 1
    fi
    echo "$d" > "${at}display"
}
stop_xvfb() {
    local pid
    pid=$(cat "${1}xvfb.pid")
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    rm -f "${1}xvfb.pid"
}

run_toolkit() { env -u DISPLAY SDL_VIDEODRIVER=dummy "$toolkit" "$@"; }
run_fltk() { DISPLAY=:$(cat "$tmp/main-display") "$fltk"; }

# CPU time ---------------------------------------------------------------
# Each program prints: side phase widgets inputs ns; values keeps: metric side phase widgets per-input.
[ -z "$fltk" ] || start_xvfb "$tmp/main-"
for rep in $(seq 1 "$reps"); do
    if [ -z "$fltk" ] || [ $((rep % 2)) = 1 ]; then
        run_toolkit >> "$tmp/cpu"
        [ -z "$fltk" ] || run_fltk >> "$tmp/cpu"
    else
        run_fltk >> "$tmp/cpu"
        run_toolkit >> "$tmp/cpu"
    fi
done
[ -z "$fltk" ] || stop_xvfb "$tmp/main-"
awk -F'\t' -v OFS='\t' '{ print "cpu", $1, $2, $3, $5 / $4 }' "$tmp/cpu" > "$tmp/values"

# Instructions -------------------------------------------------------------
if [ "$cpu_only" = 0 ]; then
    jobs=$(nproc)
    inputs=64
    count() {  # side phase-index widgets out-file
        local side=$1 phase=$2 n=$3 out=$4
        local cmd=(valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=*measured_inputs*'
            "--callgrind-out-file=$out.cg")
        if [ "$side" = velorinth ]; then
            env -u DISPLAY SDL_VIDEODRIVER=dummy "${cmd[@]}" "$toolkit" --phase "$phase" --widgets "$n" \
                --inputs "$inputs" > "$out.line" 2> "$out.log" || true
        else
            # A server of its own: a window of another job mapped over this one, or
            # unmapped from it, would send it exposes to draw while it is counted.
            start_xvfb "$out-" || return 0
            DISPLAY=:$(cat "$out-display") "${cmd[@]}" "$fltk" --phase "$phase" --widgets "$n" \
                --inputs "$inputs" > "$out.line" 2> "$out.log" || true
            stop_xvfb "$out-"
        fi
    }
    sides=velorinth
    [ -z "$fltk" ] || sides="velorinth fltk"
    phases=$(run_toolkit --list | cut -f1)
    # As many at once as there are cores, each waited for by its id.
    pids=()
    for side in $sides; do
        for p in $phases; do
            for n in 10 100 1000; do
                count "$side" "$p" "$n" "$tmp/ir-$side-$p-$n" &
                pids+=($!)
                if [ "${#pids[@]}" -ge "$jobs" ]; then
                    wait "${pids[0]}"
                    pids=("${pids[@]:1}")
                fi
            done
        done
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
    for side in $sides; do
        for p in $phases; do
            for n in 10 100 1000; do
                f=$tmp/ir-$side-$p-$n
                if [ ! -s "$f.line" ] || ! grep -q '^summary:' "$f.cg" 2> /dev/null; then
                    echo "growth.sh: $side, phase $p, $n widgets failed under callgrind:" >&2
                    tail -5 "$f.log" >&2
                    exit 1
                fi
                total=$(sed -n 's/^summary: *//p' "$f.cg")
                awk -F'\t' -v OFS='\t' -v ir="$total" '{ print "ir", $1, $2, $3, ir / $4 }' "$f.line" >> "$tmp/values"
            done
        done
    done
fi

[ -z "$raw" ] || cp "$tmp/values" "$raw"

# The table ----------------------------------------------------------------
# The median per metric, side, phase and size; then one row per window and
# metric with the three ratios and both sides' two exponents.
sort -t"$(printf '\t')" -k1,1 -k2,2 -k3,3 -k4,4n -k5,5g "$tmp/values" |
    awk -F'\t' -v OFS='\t' '
        function flush() { if (n) print key, (v[int((n + 1) / 2)] + v[int((n + 2) / 2)]) / 2; n = 0 }
        { k = $1 OFS $2 OFS $3 OFS $4; if (k != key) { flush(); key = k } v[++n] = $5 }
        END { flush() }' > "$tmp/medians"

run_toolkit --list > "$tmp/phases"
printf '\n| window | input | per input | 10 | 100 | 1,000 | exponent, toolkit | exponent, FLTK |\n'
printf '|---|---|---|---|---|---|---|---|\n'
awk -F'\t' -v reps="$reps" '
    FNR == NR { m[$1, $2, $3, $4] = $5; next }
    function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
    function ex(a, b) { return a > 0 && b > 0 ? sprintf("%.2f", log(b / a) / log(10)) : "-" }
    function exps(side, metric, ph) {
        return ex(m[metric, side, ph, 10], m[metric, side, ph, 100]) ", " \
               ex(m[metric, side, ph, 100], m[metric, side, ph, 1000])
    }
    {
        ph = $2
        split("ir cpu", metrics, " ")
        for (i = 1; i <= 2; ++i) {
            mt = metrics[i]
            if (!((mt, "velorinth", ph, 10) in m)) continue
            what = mt == "ir" ? "instructions, toolkit / FLTK" : "CPU time, toolkit / FLTK"
            printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", $3, $4, what,
                ratio(m[mt, "velorinth", ph, 10], m[mt, "fltk", ph, 10]),
                ratio(m[mt, "velorinth", ph, 100], m[mt, "fltk", ph, 100]),
                ratio(m[mt, "velorinth", ph, 1000], m[mt, "fltk", ph, 1000]),
                exps("velorinth", mt, ph), exps("fltk", mt, ph)
        }
    }' "$tmp/medians" "$tmp/phases"
printf '\nExponents: log10 of the cost at 100 / at 10 widgets, then at 1,000 / at 100.'
printf ' CPU time: median of %s repetitions.\n' "$reps"
