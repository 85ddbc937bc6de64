# shellcheck shell=bash disable=SC2034
# Shared by the project's scripts (sourced, not run): package checks, the main build, headers.

TALVEN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALVEN_BUILD=$TALVEN_ROOT/build
TALVEN_BASE_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-base-private-dev)
TALVEN_X_PACKAGES=(xvfb xauth)
# The fuzzing in the test command: Clang and its libFuzzer runtime.
TALVEN_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
TALVEN_FUZZ_COMPILER=clang++-14

section() {
    printf '\n== %s\n' "$*"
}

die() {
    printf '%s: %s\n' "$(basename "$0")" "$*" >&2
    exit 1
}

# Installs the Debian packages among the arguments that are not installed yet. A machine that
# has them all needs neither the network nor root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "missing packages (${missing[*]}); run as root or install sudo"
        sudo=(sudo)
    fi
    section "Installing ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
        die "apt-get update failed"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}" || die "apt-get install failed"
}

# Configures a build tree (when its settings differ) and builds the given targets, or all, with
# TALVEN_JOBS parallel jobs (default: one per processor).
#   build_tree DIR "CMAKE ARGS..." [TARGET...]
build_tree() {
    local dir=$1 args=$2
    shift 2
    mkdir -p "$dir"
    # A tree configured for another generator is configured afresh.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    # shellcheck disable=SC2086 # the arguments are meant to split
    cmake -G Ninja -S "$TALVEN_ROOT" -B "$dir" $args >"$dir/configure.log" 2>&1 || {
        cat "$dir/configure.log" >&2
        die "configuring $dir failed"
    }
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$dir" -j"${TALVEN_JOBS:-$(nproc)}" "${targets[@]}" || die "building $dir failed"
}

# The main build: what the tests run on and what the run command starts.
TALVEN_MAIN_BUILD_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEN_WERROR=ON"
