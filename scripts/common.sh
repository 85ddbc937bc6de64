# shellcheck shell=bash disable=SC2034
# Shared by the project's scripts (sourced, not run): package checks, the main build, headers.

TALVEN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALVEN_BUILD=$TALVEN_ROOT/build
TALVEN_BASE_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-base-private-dev)
TALVEN_X_PACKAGES=(xvfb xauth)
# The fuzzing in the test command: Clang and its libFuzzer runtime, of the version the Debian
# release has (12: 14, 13: 19). find_fuzz_toolchain fills these in.
TALVEN_FUZZ_PACKAGES=()
TALVEN_FUZZ_COMPILER=

section() {
    printf '\n== %s\n' "$*"
}

die() {
    printf '%s: %s\n' "$(basename "$0")" "$*" >&2
    exit 1
}

package_installed() {
    dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep ' installed$' >/dev/null
}

# Runs apt-get as root: directly, or through sudo.
apt_get() {
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "apt-get $1 needs root; run as root or install sudo"
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

# Fetches the package lists, once per run of a script.
apt_lists_updated=0
update_package_lists() {
    [ $apt_lists_updated = 1 ] && return 0
    apt_get update -q || die "apt-get update failed"
    apt_lists_updated=1
}

# Installs the Debian packages among the arguments that are not installed yet. A machine that
# has them all needs neither the network nor root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    section "Installing ${missing[*]}"
    update_package_lists
    apt_get install -y -q --no-install-recommends "${missing[@]}" || die "apt-get install failed"
}

# Whether apt offers a package of this name (a real one, not only a name others provide). The
# grep reads to the end: with pipefail, apt-cache cut off early would count as a failure.
package_offered() {
    apt-cache show --no-all-versions "$1" 2>/dev/null | grep '^Package: ' >/dev/null
}

# The Clang version whose compiler and libFuzzer runtime are both installed, the highest if
# several are; nothing when none is.
installed_fuzz_clang() {
    dpkg-query -W -f='${Package}\n' 'libclang-rt-*-dev' 2>/dev/null |
        sed -n 's/^libclang-rt-\([0-9][0-9]*\)-dev$/\1/p' | sort -rn |
        while read -r version; do
            if package_installed "libclang-rt-$version-dev" && package_installed "clang-$version"; then
                echo "$version"
                break
            fi
        done
    return 0
}

# The release's own Clang: the version its clang package depends on, when apt also offers the
# runtime of that version; else the highest version apt offers with both.
offered_fuzz_clang() {
    local version
    version=$(apt-cache depends clang 2>/dev/null |
        sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
    if [ -n "$version" ] && package_offered "libclang-rt-$version-dev"; then
        echo "$version"
        return
    fi
    apt-cache pkgnames libclang-rt- 2>/dev/null |
        sed -n 's/^libclang-rt-\([0-9][0-9]*\)-dev$/\1/p' | sort -rn |
        while read -r version; do
            if package_offered "clang-$version"; then
                echo "$version"
                break
            fi
        done
    return 0
}

# Sets TALVEN_FUZZ_PACKAGES and TALVEN_FUZZ_COMPILER: the Clang already installed with its
# libFuzzer runtime (no network needed), else the one the release offers.
find_fuzz_toolchain() {
    local version
    version=$(installed_fuzz_clang)
    if [ -z "$version" ]; then
        version=$(offered_fuzz_clang)
    fi
    if [ -z "$version" ]; then
        # A new machine may not have fetched the package lists yet.
        update_package_lists
        version=$(offered_fuzz_clang)
    fi
    [ -n "$version" ] || die "apt offers no Clang with its libFuzzer runtime (libclang-rt-N-dev)"
    TALVEN_FUZZ_PACKAGES=("clang-$version" "libclang-rt-$version-dev")
    TALVEN_FUZZ_COMPILER=clang++-$version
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
