#!/usr/bin/env bash
# Takes a screenshot of the main window under Xvfb, with the simulated board found at start,
# and beside it the two pages in use: an inventory on "15693" and a running search on
# "Find tags" (page-15693-inventory.png, page-find-tags-running.png).
#   bash scripts/screenshot.sh [OUTPUT.png]     (default: docs/main-window.png)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

output=${1:-$TALVEN_ROOT/docs/main-window.png}
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

ensure_packages "${TALVEN_BASE_PACKAGES[@]}" "${TALVEN_X_PACKAGES[@]}"
section "Building the tool, the simulated board and the screenshot tool"
build_tree "$TALVEN_BUILD" "$TALVEN_MAIN_BUILD_ARGS" talven talven-reader-sim talven-screenshot \
    talven-screenshot-scenes
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

section "Taking the screenshot"
session_start_xvfb
export QT_QPA_PLATFORM=xcb
session_plug_board
mkdir "$SESSION_TEMP/work"
session_start_tool "$SESSION_TEMP/work"
session_screenshot "$output"
session_stop_tool
echo "Screenshot: $output"

section "The pages in use"
"$TALVEN_BUILD/scripts/screenshot/talven-screenshot-scenes" \
    "$TALVEN_ROOT/sim/scenarios/demo.json" "$(dirname "$output")"
