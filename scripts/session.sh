# shellcheck shell=bash
# Shared by run.sh and screenshot.sh (sourced, not run): the pieces of one run of the tool
# against the simulated board, each stopped again when the script exits (also on Ctrl-C).
# Needs common.sh and a built tree in $TALVEN_BUILD.

SESSION_TALVEN=$TALVEN_BUILD/app/talven
SESSION_READER_SIM=$TALVEN_BUILD/sim/talven-reader-sim
SESSION_GRAB=$TALVEN_BUILD/scripts/screenshot/talven-screenshot
SESSION_TEMP=$(mktemp -d "${TMPDIR:-/tmp}/talven-run.XXXXXX")
SESSION_PORTS=$SESSION_TEMP/ports
session_tool_pid=
session_sim_pid=
session_xvfb_pid=

session_cleanup() {
    local pid
    for pid in $session_tool_pid $session_sim_pid $session_xvfb_pid; do
        kill -TERM "$pid" 2>/dev/null || continue
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$SESSION_TEMP"
}
trap session_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Qt wants a private runtime directory and complains on every start without one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$SESSION_TEMP/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# Starts Xvfb on a free display number (Xvfb picks it and reports it once it accepts clients)
# and exports DISPLAY. The root window is black, so talven-screenshot trims to the windows.
session_start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$SESSION_TEMP/display" \
        >"$SESSION_TEMP/xvfb.log" 2>&1 &
    session_xvfb_pid=$!
    local _
    for _ in $(seq 100); do
        [ -s "$SESSION_TEMP/display" ] && break
        if ! kill -0 "$session_xvfb_pid" 2>/dev/null; then
            cat "$SESSION_TEMP/xvfb.log" >&2
            die "Xvfb did not start"
        fi
        sleep 0.1
    done
    [ -s "$SESSION_TEMP/display" ] || die "Xvfb did not report its display"
    DISPLAY=:$(tr -dc 0-9 <"$SESSION_TEMP/display")
    export DISPLAY
    echo "Xvfb on display $DISPLAY"
}

# Plugs the simulated board with the demo scenario in as COM3 of a fresh port directory.
session_plug_board() {
    mkdir -p "$SESSION_PORTS"
    "$SESSION_READER_SIM" --port-dir "$SESSION_PORTS" --com 3 \
        --scenario "$TALVEN_ROOT/sim/scenarios/demo.json" >"$SESSION_TEMP/sim.out" 2>&1 &
    session_sim_pid=$!
    local _
    for _ in $(seq 100); do
        grep -q 'COM3 -> ' "$SESSION_TEMP/sim.out" && break
        if ! kill -0 "$session_sim_pid" 2>/dev/null; then
            cat "$SESSION_TEMP/sim.out" >&2
            die "the simulated board did not start"
        fi
        sleep 0.1
    done
    grep 'COM3 -> ' "$SESSION_TEMP/sim.out" || die "the simulated board did not report its port"
}

# Runs the tool in the given working directory until it exits; returns its exit status.
session_run_tool() {
    (cd "$1" && TALVEN_PORT_DIR=$SESSION_PORTS exec "$SESSION_TALVEN")
}

# Starts the tool in the given working directory and waits until its discovery has found the
# board and the window has had time to draw.
session_start_tool() {
    local log=$1/Talven.log _
    # A log left from an earlier run must not count as this start.
    rm -f "$log"
    (cd "$1" && TALVEN_PORT_DIR=$SESSION_PORTS exec "$SESSION_TALVEN") &
    session_tool_pid=$!
    for _ in $(seq 300); do
        grep -q -a -F '**** COM Port found! ****' "$log" 2>/dev/null && break
        kill -0 "$session_tool_pid" 2>/dev/null || die "Talven Control ended early; see $log"
        sleep 0.1
    done
    grep -q -a -F '**** COM Port found! ****' "$log" 2>/dev/null ||
        die "Talven Control did not find the board within 30 s; see $log"
    sleep 1.5
}

session_screenshot() {
    "$SESSION_GRAB" "$1" || die "the screenshot failed"
}

# Ends the tool started by session_start_tool.
session_stop_tool() {
    [ -n "$session_tool_pid" ] || return 0
    kill -TERM "$session_tool_pid" 2>/dev/null || true
    wait "$session_tool_pid" 2>/dev/null || true
    session_tool_pid=
}
