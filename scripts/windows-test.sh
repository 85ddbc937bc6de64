#!/usr/bin/env bash
# The Windows programs tested under Wine, as a person uses them on Windows: cross-builds them, their
# zip and their installer (windows.sh), plugs simulated boards in on pseudo-terminals mapped as
# COM ports of a fresh Wine prefix (as Windows lists them), and runs under Wine on Xvfb:
#   - the suites that need no pseudo-terminal, as Windows programs, and the Win32 line's own
#     suite against the boards;
#   - talven-cli.exe from the unpacked zip, with nothing else reachable: raw, inventory, read and
#     find against the board, with the output of the Linux program against the same board; a
#     missing port, a port another program holds, and Ctrl-C during a search;
#   - talven.exe from the zip: it finds the board at start, and an inventory on the "15693" page
#     clicked as an operator does, with a screenshot; Exit;
#   - the installer: msiexec /i /qn installs into Program Files with its Start menu entries and
#     its entry in Apps and Features; talven-cli.exe from there and from the Start menu's command
#     prompt against the board; the uninstaller of Apps and Features, silent, leaves nothing.
#   bash scripts/windows-test.sh [--screenshot FILE]
# Without a Qt for MinGW (see windows.sh) it says so and does nothing. Run as root, it runs Wine,
# the boards and the Linux programs without root's power to open a terminal that another program
# holds exclusively (CAP_SYS_ADMIN), as a user's programs run: only so does a port held by a Linux
# program stay closed to Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"

screenshot=
while [ $# -gt 0 ]; do
    case $1 in
    --screenshot) screenshot=${2:?--screenshot needs a file}; shift 2 ;;
    -h | --help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
    esac
done
[ -z "$screenshot" ] || screenshot=$(cd "$(dirname "$screenshot")" && pwd)/$(basename "$screenshot")

qt=$(find_qt_mingw) || {
    echo "Windows build skipped: no Qt for MinGW (scripts/windows.sh)"
    exit 0
}
ensure_packages "${TALVEN_BASE_PACKAGES[@]}" "${TALVEN_WINDOWS_PACKAGES[@]}" \
    "${TALVEN_WINE_PACKAGES[@]}"
mismatch=$(qt_tools_mismatch "$qt")
if [ -n "$mismatch" ]; then
    echo "Windows build skipped: $mismatch (scripts/windows.sh)"
    exit 0
fi
start=$SECONDS
section "Cross-building for Windows (build-windows/, Qt in $qt)"
build_windows "$qt"
zip=$(windows_zip)
section "The Linux board, talven-cli and screenshot tool (build/)"
build_tree "$TALVEN_BUILD" "$TALVEN_MAIN_BUILD_ARGS" talven-reader-sim talven-cli talven-screenshot
built=$SECONDS

source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
TEMP_DIR=$SESSION_TEMP
chmod 755 "$TEMP_DIR"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    unprivileged wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    session_cleanup
}
trap cleanup EXIT

# Wine and everything on the boards' side, with a home of their own.
mkdir "$TEMP_DIR/home"
UNPRIVILEGED=(env HOME="$TEMP_DIR/home")
if [ "$(id -u)" -eq 0 ]; then
    UNPRIVILEGED=(setpriv --bounding-set -sys_admin "${UNPRIVILEGED[@]}")
fi
unprivileged() {
    "${UNPRIVILEGED[@]}" "$@"
}
export WINEPREFIX=$TEMP_DIR/home/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
PORTS=$TEMP_DIR/home/ports
LINUX_CLI=$TALVEN_BUILD/cli/talven-cli

# Starts a simulated board as COMn in the port directory: plug_board N [OPTIONS...]
plug_board() {
    local n=$1 _
    shift
    # Not through the function: a function in the background runs in a shell of its own, and
    # the pid would be that shell's.
    "${UNPRIVILEGED[@]}" "$TALVEN_BUILD/sim/talven-reader-sim" --port-dir "$PORTS" --com "$n" "$@" \
        >"$TEMP_DIR/board$n.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [ -L "$PORTS/COM$n" ] && return 0
        sleep 0.1
    done
    cat "$TEMP_DIR/board$n.log" >&2
    die "the simulated board on COM$n did not start"
}

# Waits up to 30 s for a line with the text in the file.
wait_for_line() {
    local file=$1 text=$2 _
    for _ in $(seq 300); do
        grep -q -a -F -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

section "A fresh Wine prefix with the boards as COM2 to COM8 (no COM5, no COM7)"
unprivileged mkdir "$PORTS"
unprivileged wineboot -i >"$TEMP_DIR/wineboot.log" 2>&1 || {
    cat "$TEMP_DIR/wineboot.log" >&2
    die "creating the Wine prefix failed"
}
# Discovery (COM9 down) passes the port held, the board that vanishes, the silent one, and finds
# the demo board on COM3 before it comes to the one that pauses within its replies (a probe that
# ran late on a busy machine could take that one for the reader).
plug_board 2 --gap 300
plug_board 3 --scenario "$TALVEN_ROOT/sim/scenarios/demo.json"
plug_board 4 --silent
plug_board 6 --unplug-after 1
plug_board 8 --scenario "$TALVEN_ROOT/sim/scenarios/demo.json"
# Another program holds COM8: talven-cli for Linux, searching.
"${UNPRIVILEGED[@]}" env TALVEN_PORT_DIR="$PORTS" "$LINUX_CLI" --port COM8 find --seconds 3600 \
    >"$TEMP_DIR/holder.out" 2>&1 &
pids+=($!)
wait_for_line "$TEMP_DIR/holder.out" " 1 15693 " || die "the program holding COM8 did not start"
# Windows lists the COM ports Wine's device manager makes from this key when Wine starts.
for n in 2 3 4 6 8; do
    unprivileged wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$PORTS/COM$n" /f >/dev/null 2>&1
done
unprivileged wineserver -w
unprivileged wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' >"$TEMP_DIR/ports.txt" 2>&1 || true
for n in 2 3 4 6 8; do
    grep -q -w "COM$n" "$TEMP_DIR/ports.txt" || die "Windows does not list COM$n: $(cat "$TEMP_DIR/ports.txt")"
done
# Wine's session keeps the display it began with: the programs begin a new one on Xvfb.
unprivileged wineserver -w

section "Xvfb"
session_start_xvfb

section "The suites as Windows programs"
unprivileged env TALVEN_TEST_BOARDS=1 ctest --test-dir "$TALVEN_WINDOWS_BUILD" --output-on-failure \
    -j2 || die "a suite failed under Wine"
suites=$SECONDS

section "The zip, unpacked where Windows programs find nothing else"
TALVEN_DIR=$WINEPREFIX/drive_c/Talven
unprivileged mkdir "$TALVEN_DIR"
unprivileged cmake -E chdir "$TALVEN_DIR" cmake -E tar xf "$zip"
PROGRAM_DIR=$(find "$TALVEN_DIR" -mindepth 1 -maxdepth 1 -type d | head -n 1)
# Every library a program or plugin loads is in the zip or one of Windows' own (its system
# folder, or an API set, which the loader itself resolves).
SYSTEM32=$WINEPREFIX/drive_c/windows/system32
while IFS= read -r -d '' binary; do
    while read -r dll; do
        [[ ${dll,,} == api-ms-win-* ]] && continue
        [ -n "$(find "$PROGRAM_DIR" "$SYSTEM32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            die "${binary#"$PROGRAM_DIR"/} needs $dll, which is neither in the zip nor Windows'"
    done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$PROGRAM_DIR" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
# No drive reaches the Linux files: only C: is left.
unprivileged rm -f "$WINEPREFIX/dosdevices/z:"
unprivileged mkdir "$PROGRAM_DIR/work"

# Runs a program in the zip's work folder under Wine: win NAME.exe ARGS... runs the zip's, win
# 'C:\PATH\NAME.exe' ARGS... that one; stdout and stderr go to $TEMP_DIR/out and err, the exit
# status to status.
win() {
    local status=0 program=$1
    [[ $program == *\\* ]] || program=../$program
    (cd "$PROGRAM_DIR/work" && unprivileged wine "$program" "${@:2}") >"$TEMP_DIR/out" \
        2>"$TEMP_DIR/err" || status=$?
    echo "$status" >"$TEMP_DIR/status"
}
# The talven-cli that same_as_linux runs: the zip's, until the installer's.
CLI=talven-cli.exe
# The same with the Linux program against the same boards.
linux() {
    local status=0
    unprivileged env TALVEN_PORT_DIR="$PORTS" "$LINUX_CLI" "$@" >"$TEMP_DIR/linux.out" \
        2>"$TEMP_DIR/linux.err" || status=$?
    echo "$status" >"$TEMP_DIR/linux.status"
}
# Windows ends lines with CR LF; a search's ticks carry their times.
normal() {
    sed -e 's/\r$//' -e 's/"time":"[^"]*"/"time":"-"/' -e 's/^[0-9:.]* \([0-9]* \)/- \1/' "$1"
}
# Runs the command with both programs and compares output, messages and exit status.
same_as_linux() {
    win "$CLI" "$@"
    linux "$@"
    local what="talven-cli $*"
    diff <(normal "$TEMP_DIR/linux.out") <(normal "$TEMP_DIR/out") ||
        die "$what: Windows output differs from Linux (above); its messages: $(cat "$TEMP_DIR/err")"
    diff <(normal "$TEMP_DIR/linux.err") <(normal "$TEMP_DIR/err") ||
        die "$what: Windows messages differ from Linux (above)"
    [ "$(cat "$TEMP_DIR/status")" = "$(cat "$TEMP_DIR/linux.status")" ] ||
        die "$what: exit status $(cat "$TEMP_DIR/status") on Windows, $(cat "$TEMP_DIR/linux.status") on Linux"
    printf '%-45s exit %s, as on Linux\n' "$what" "$(cat "$TEMP_DIR/status")"
}

section "talven-cli.exe against the board, beside the Linux program"
same_as_linux raw FF
grep -q 'TRF79' "$TEMP_DIR/out" || die "raw FF: no identification: $(cat "$TEMP_DIR/out")"
same_as_linux inventory
[ "$(wc -l <"$TEMP_DIR/out")" -eq 3 ] || die "inventory: not three tags: $(cat "$TEMP_DIR/out")"
uid=$(head -n 1 "$TEMP_DIR/out" | cut -d' ' -f2)
same_as_linux read "$uid" 00
same_as_linux find --ticks 2 --json
[ "$(wc -l <"$TEMP_DIR/out")" -eq 6 ] || die "find: not two ticks of three protocols"
same_as_linux --port COM7 inventory
grep -q -F 'COM7: no such port' "$TEMP_DIR/err" || die "missing port: $(cat "$TEMP_DIR/err")"
same_as_linux --port COM8 inventory
grep -q -F 'COM8: port in use (another program holds it)' "$TEMP_DIR/err" ||
    die "held port: $(cat "$TEMP_DIR/err")"
# A device path names no port on Windows: a usage error, nothing opened.
win talven-cli.exe --port /dev/ttyUSB0 inventory
[ "$(cat "$TEMP_DIR/status")" = 2 ] && grep -q -F -- "--port takes COMn" "$TEMP_DIR/err" ||
    die "--port /dev/ttyUSB0: exit $(cat "$TEMP_DIR/status"): $(cat "$TEMP_DIR/err")"
printf '%-45s exit 2, a usage error on Windows\n' "talven-cli --port /dev/ttyUSB0 inventory"

section "Ctrl-C during talven-cli.exe find"
# Every program on the way execs the next, so the process started is the Windows program's.
(cd "$PROGRAM_DIR/work" && exec "${UNPRIVILEGED[@]}" wine ../talven-cli.exe find --seconds 60) \
    >"$TEMP_DIR/out" 2>"$TEMP_DIR/err" &
finder=$!
wait_for_line "$TEMP_DIR/out" " 3 14443B " || die "the search did not run: $(cat "$TEMP_DIR/err")"
kill -INT "$finder"
stopped=$SECONDS
status=0
wait "$finder" || status=$?
[ "$status" -eq 0 ] || die "Ctrl-C: exit status $status: $(cat "$TEMP_DIR/err")"
# Without the stop the search would have run its 60 seconds.
[ $((SECONDS - stopped)) -lt 30 ] || die "Ctrl-C: the search did not stop"
ticks=$(normal "$TEMP_DIR/out" | cut -d' ' -f2 | sort -u | wc -l)
[ $(($(wc -l <"$TEMP_DIR/out") % 3)) -eq 0 ] || die "Ctrl-C: a tick written in part"
echo "find stopped by Ctrl-C after $ticks ticks, each whole, exit 0"

section "talven.exe: the board found at start, an inventory on \"15693\", Exit"
(cd "$PROGRAM_DIR/work" && exec "${UNPRIVILEGED[@]}" wine ../talven.exe) >"$TEMP_DIR/talven.out" 2>&1 &
talven=$!
LOG=$PROGRAM_DIR/work/Talven.log
wait_for_line "$LOG" '**** COM Port found! ****' || die "the window did not find the board"
grep -q -a -F -- '--> 0108000304FF0000' "$LOG" || die "no probe in the log"
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Talven Control$' 2>/dev/null | head -n 1) && [ -n "$window" ] &&
        break
    sleep 0.1
done
[ -n "$window" ] || die "no window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# Clicks the middle of a control at dialog units X Y CX CY of the main window (the window is its
# client area under a bare X server); a page's controls lie below the tab strip's items, about
# two dialog font heights.
click() {
    local x=$(($1 + $3 / 2)) y=$(($2 + $4 / 2))
    xdotool mousemove $((X + x * WIDTH / 533)) $((Y + y * HEIGHT / 341)) click 1
}
page_click() {
    click $((5 + $1)) $((15 + $2)) "$3" "$4"
}
page_click 222 77 50 14 # Set Protocol
wait_for_line "$LOG" '--> 0109000304F1FF0000' || die "Set Protocol did not run: $(tail -n 5 "$LOG")"
sleep 0.5
page_click 370 224 50 14 # Execute, with Inventory chosen
wait_for_line "$LOG" 'C134AB12000104E0' || die "the inventory did not run: $(tail -n 5 "$LOG")"
sleep 1.5
shot=$TALVEN_WINDOWS_BUILD/wine-inventory.png
"$TALVEN_BUILD/scripts/screenshot/talven-screenshot" "$shot" 2>/dev/null || die "the screenshot failed"
[ -z "$screenshot" ] || cp "$shot" "$screenshot"
lines=$(wc -l <"$LOG")
click 480 315 43 13 # Exit
status=0
for _ in $(seq 100); do
    kill -0 "$talven" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$talven" 2>/dev/null && die "Exit did not end the window"
wait "$talven" || status=$?
[ "$status" -eq 0 ] || die "talven.exe ended with $status"
[ "$(wc -l <"$LOG")" -eq "$lines" ] || die "the log changed after the inventory"
tail -n 2 "$LOG" | sed 's/\r$//'
echo "Screenshot: $shot"

section "The installer: silent install, talven-cli.exe from Program Files, silent uninstall"
INSTALLER_DIR=$WINEPREFIX/drive_c/installer
INSTALLED=$WINEPREFIX/drive_c/Program\ Files/Talven\ Control
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# Every file and folder of drive C: but the folder the package is in (and Windows' own cache of
# installed packages, which Windows keeps), and every key of the machine's software, before the
# install: after the uninstall nothing more may be there.
drive_files() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./installer -prune -o ! -path ./windows/Installer -print |
        LC_ALL=C sort)
}
machine_keys() {
    unprivileged wine reg query 'HKLM\Software' /s 2>/dev/null | tr -d '\r' | grep '^HKEY' | LC_ALL=C sort
}
unprivileged mkdir "$INSTALLER_DIR"
unprivileged cp "$(windows_msi)" "$INSTALLER_DIR/talven.msi"
drive_files >"$TEMP_DIR/files-before"
machine_keys >"$TEMP_DIR/keys-before"
unprivileged wine msiexec /i 'C:\installer\talven.msi' /qn >"$TEMP_DIR/msiexec.log" 2>&1 ||
    die "msiexec /i /qn failed: $(cat "$TEMP_DIR/msiexec.log")"
# The program folder holds what the zip holds.
diff <(cd "$INSTALLED" && find . -type f | LC_ALL=C sort) \
    <(cd "$PROGRAM_DIR" && find . -path ./work -prune -o -type f -print | LC_ALL=C sort) ||
    die "the installed program folder differs from the zip (above)"
# The Start menu for all users; Wine's installer puts a per-machine package's entries into the
# installing user's menu instead.
start_menu=$(find "$WINEPREFIX/drive_c/ProgramData" "$WINEPREFIX/drive_c/users" -type d \
    -path '*/Start Menu/Programs/Talven Control' -print -quit)
[ -n "$start_menu" ] || die "no \"Talven Control\" folder in the Start menu"
for entry in "Talven Control" "Talven Control command prompt"; do
    [ -f "$start_menu/$entry.lnk" ] || die "no Start menu entry \"$entry\": $(ls "$start_menu")"
done
echo "Start menu: ${start_menu#"$WINEPREFIX/drive_c/"}: $(cd "$start_menu" && echo *.lnk)"
# Apps and Features lists the programs of the Uninstall key that have a display name.
product=$(unprivileged wine reg query "$UNINSTALL_KEY" /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { key = $0 } /^ +DisplayName +REG_SZ +Talven Control$/ { print key }' |
    sed -n 's/^.*\\\({[0-9A-Fa-f-]*}\)$/\1/p' | head -n 1)
[ -n "$product" ] || die "Talven Control is not listed in Apps and Features"
uninstall=$(unprivileged wine reg query "$UNINSTALL_KEY\\$product" /v UninstallString 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *UninstallString *REG_[A-Z_]* *//p')
echo "Apps and Features: Talven Control $product, uninstalled by: $uninstall"
CLI='C:\Program Files\Talven Control\talven-cli.exe'
same_as_linux raw FF
same_as_linux inventory
[ "$(wc -l <"$TEMP_DIR/out")" -eq 3 ] || die "inventory: not three tags: $(cat "$TEMP_DIR/out")"
# The Start menu's command prompt, as its entry opens it, with a command typed there: talven-cli
# is found by its name alone (nothing else on the path holds it).
printf '@call "C:\\Program Files\\Talven Control\\talven-cli-prompt.cmd"\r\n@talven-cli raw FF\r\n' |
    unprivileged tee "$INSTALLER_DIR/prompt.cmd" >/dev/null
(cd "$INSTALLER_DIR" && unprivileged wine cmd /c 'C:\installer\prompt.cmd') >"$TEMP_DIR/prompt.out" 2>&1 ||
    die "talven-cli from the Start menu's prompt failed: $(cat "$TEMP_DIR/prompt.out")"
grep -q 'TRF79' "$TEMP_DIR/prompt.out" || die "the Start menu's prompt: $(cat "$TEMP_DIR/prompt.out")"
echo "talven-cli raw FF from the Start menu's command prompt: the board identified itself"
# Apps and Features runs the uninstall string; a silent uninstall adds /qn.
read -r -a uninstall_command <<<"$uninstall"
unprivileged wine "${uninstall_command[@]}" /qn >>"$TEMP_DIR/msiexec.log" 2>&1 ||
    die "the uninstall failed: $(cat "$TEMP_DIR/msiexec.log")"
unprivileged wineserver -w
drive_files >"$TEMP_DIR/files-after"
machine_keys >"$TEMP_DIR/keys-after"
left=$(LC_ALL=C comm -13 "$TEMP_DIR/files-before" "$TEMP_DIR/files-after")
[ -z "$left" ] || die "files left after the uninstall: $left"
# Windows Installer keeps its own (empty) lists; what names the product, its components or its
# upgrade code (GUIDs, plain or packed) must be gone.
left=$(LC_ALL=C comm -13 "$TEMP_DIR/keys-before" "$TEMP_DIR/keys-after" |
    grep -i -E 'Talven|[0-9a-f]{32}|\{[0-9a-f-]{36}\}' || true)
[ -z "$left" ] || die "registry keys left after the uninstall: $left"
echo "Uninstalled: no file and no registry key of the installer left"

section "Windows under Wine passed: build $((built - start)) s, suites $((suites - built)) s, programs $((SECONDS - suites)) s"
