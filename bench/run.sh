#!/usr/bin/env bash
# Builds the benchmarks in a Release tree (build-bench/) and runs them all:
#   round trip  SendCommand + ReadReply against the simulated board at the line rate,
#               short replies and a long one (2044 characters: the board's pacing), as a
#               ratio to the line's own time (target: median <= 1.02)
#   start       process launch to the main window drawn, no ports present (target: < 0.5 s),
#               offscreen and, where Xvfb is installed, on a real X server
#   discovery   FindReaderPort with no ports present (target: < 50 ms)
#   tick        tag search ticks against the simulated board at the line rate, as a ratio to
#               the line's own time (target: median <= 1.02) and to a minimal client making the
#               same exchanges (target: <= 1.00), and the memory growth over them (target:
#               < 1 MB); 1,000 ticks, or 6,000 (an hour of searching) with --hour
#   waiting     while a handler waits for the reader (a 41.46 s silent read, a running search):
#               the time to redraw the uncovered window and to answer an accessibility query
#               (target: longest < 100 ms); on Xvfb with a session bus and the AT-SPI bus
#   ways out    Stop and Exit clicked while a tick waits for a silent board (41.46 s time-outs):
#               the time to the search stopped, and to the window ended with the port free
#               (target: < 1 s); real pointer clicks on Xvfb, queued ones offscreen
#   adapters    discovery through each USB serial adapter profile of the simulated board (direct,
#               cdc-acm, ftdi at 16 and 2 ms), the reader's marker at the start, middle and end
#               of its identification: the window's and talven-cli's, 100 runs each; the rates
#               found (target: every run)
#   cli find    talven-cli find --seconds 60 beside the window's search (bench_tick, about as
#               many ticks, at the same time), each against its own board: ticks per second of
#               both from their median tick periods (target: talven-cli within 1 %)
#   cli memory  talven-cli dump, restore of an unchanged tag, of 16 scattered blocks and --all,
#               of 256 blocks of 4 and 8 bytes and of a tag refusing Read Multiple Blocks,
#               against their floor at the line rate (target: <= 1.5 x floor, 4- and 8-byte
#               blocks, --all excepted)
#   bash bench/run.sh [--hour]
# Exits 1 when a target was missed, 2 when a benchmark could not measure.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

ensure_packages "${TALVEN_BASE_PACKAGES[@]}" "${TALVEN_X_PACKAGES[@]}" dbus at-spi2-core libxtst6
section "Building the benchmarks (build-bench/, Release)"
hour=
[ "${1:-}" = --hour ] && hour=1
build_tree "$TALVEN_ROOT/build-bench" "-DCMAKE_BUILD_TYPE=Release" \
    bench_round_trip bench_start bench_discovery bench_tick bench_waiting bench_ways_out \
    bench_cli_find bench_cli_memory bench_adapters \
    talven-cli
bench=$TALVEN_ROOT/build-bench/bench

temp=$(mktemp -d "${TMPDIR:-/tmp}/talven-bench.XXXXXX")
xvfb_pid=
# shellcheck disable=SC2317 # runs from the trap
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$temp"
}
trap cleanup EXIT
trap 'exit 130' INT
export XDG_RUNTIME_DIR=$temp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

worst=0
run() {
    local status=0
    "$@" || status=$?
    [ $status -gt $worst ] && worst=$status
    return 0
}

if [ -n "$hour" ]; then
    section "Tag search ticks: an hour"
    run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_tick" 6000 0
    exit "$worst"
fi

section "Round trip"
run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_round_trip"
section "Discovery"
run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_discovery"
section "Discovery through USB serial adapters"
run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_adapters"
section "Start (offscreen)"
run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_start"

section "Tag search ticks"
run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_tick" 1000

section "talven-cli find beside the window's search"
run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_cli_find" 60

section "talven-cli dump and restore of a whole tag"
run "$bench/bench_cli_memory"

if ! command -v Xvfb >/dev/null; then
    section "Ways out of a silent read (offscreen, queued clicks)"
    run env -u DISPLAY QT_QPA_PLATFORM=offscreen "$bench/bench_ways_out"
fi

if command -v Xvfb >/dev/null; then
    section "Start (X server: Xvfb)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$temp/display" \
        >"$temp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$temp/display" ] && break
        sleep 0.1
    done
    if [ -s "$temp/display" ]; then
        display=":$(tr -dc 0-9 <"$temp/display")"
        run env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench/bench_start"
        section "Ways out of a silent read (Xvfb, pointer clicks)"
        run env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench/bench_ways_out"
        section "Drawing and accessibility while a handler waits (Xvfb, AT-SPI)"
        # A session bus of its own, with the AT-SPI bus launched on it, as a desktop has.
        run env DISPLAY="$display" QT_QPA_PLATFORM=xcb dbus-run-session -- bash -c '
            /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
            launcher=$!
            sleep 1
            "$1"; status=$?
            kill $launcher 2>/dev/null
            exit $status' bash "$bench/bench_waiting"
    else
        echo "Xvfb did not start; skipped"
    fi
fi

case $worst in
0) section "All targets met" ;;
1) section "A target was missed" ;;
*) section "A benchmark could not measure" ;;
esac
exit "$worst"
