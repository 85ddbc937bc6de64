#!/usr/bin/env bash
# The run command: builds the tool and the simulated reader board, plugs the board in as COM3
# of a temporary port directory and runs Talven Control against it.
#
#   bash scripts/run.sh [--workdir DIR] [--keep] [--screenshot FILE]
#
#   --workdir DIR      where the tool runs and writes Talven.log (default: the current directory)
#   --keep             without a display: keep the tool running under Xvfb until it exits or
#                      Ctrl-C instead of ending it after the screenshot (or TALVEN_KEEP=1)
#   --screenshot FILE  without a display: where the screenshot goes (default: a new file in
#                      the temporary directory)
#
# With a reachable X display the tool opens there and the script ends when the tool does.
# Without one the tool runs under Xvfb: once its start has settled, the script saves a
# screenshot, prints the end of the log and ends the tool. The board is unplugged at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

workdir=$PWD
keep=${TALVEN_KEEP:-0}
screenshot=
while [ $# -gt 0 ]; do
    case $1 in
    --workdir) workdir=${2:?--workdir needs a directory}; shift 2 ;;
    --keep) keep=1; shift ;;
    --screenshot) screenshot=${2:?--screenshot needs a file}; shift 2 ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
    esac
done
[ -d "$workdir" ] || die "no directory $workdir"
workdir=$(cd "$workdir" && pwd)

if [ -n "${DISPLAY:-}" ]; then
    ensure_packages "${TALVEN_BASE_PACKAGES[@]}"
else
    ensure_packages "${TALVEN_BASE_PACKAGES[@]}" "${TALVEN_X_PACKAGES[@]}"
fi

section "Building the tool, the simulated board and the screenshot tool"
build_tree "$TALVEN_BUILD" "$TALVEN_MAIN_BUILD_ARGS" talven talven-reader-sim talven-screenshot
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

# A local display ":N" must have its socket; then a grab of it must succeed.
display_reachable() {
    if [[ $DISPLAY =~ ^:([0-9]+)(\.[0-9]+)?$ ]]; then
        [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ] || return 1
    fi
    (QT_QPA_PLATFORM=xcb timeout 20 "$SESSION_GRAB" "$SESSION_TEMP/probe.png") >/dev/null 2>&1
}

headless=0
if [ -z "${DISPLAY:-}" ]; then
    section "No display (DISPLAY is empty): running under Xvfb"
    headless=1
elif ! display_reachable 2>/dev/null; then
    section "Display $DISPLAY cannot be reached: running under Xvfb"
    headless=1
    ensure_packages "${TALVEN_X_PACKAGES[@]}"
fi
[ $headless = 1 ] && session_start_xvfb
export QT_QPA_PLATFORM=xcb

section "Plugging in the simulated board"
session_plug_board

section "Running Talven Control in $workdir"
log=$workdir/Talven.log
if [ $headless = 0 ] || [ "$keep" = 1 ]; then
    [ $headless = 1 ] && echo "It runs on $DISPLAY until it exits or Ctrl-C."
    status=0
    session_run_tool "$workdir" || status=$?
    echo "Talven Control ended (exit status $status); its log is $log"
    exit "$status"
fi

session_start_tool "$workdir"
[ -n "$screenshot" ] || screenshot=$(mktemp --tmpdir --suffix=.png talven-window.XXXXXX)
session_screenshot "$screenshot"
echo "Screenshot of the main window: $screenshot"

section "End of $log"
tail -n 15 "$log" | tr -d '\r'
session_stop_tool
echo "Talven Control ended; the board is unplugged."
