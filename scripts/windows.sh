#!/usr/bin/env bash
# Talven Control for Windows, made on Debian: cross-builds talven.exe and talven-cli.exe with
# MinGW-w64 and packs them with everything they need into
# build-windows/talven-windows-x64-<version>.zip, and into the installer
# build-windows/talven-windows-x64-<version>.msi (wixl, from Debian's msitools).
#   bash scripts/windows.sh
#
# It needs a Qt 6 cross-built for MinGW-w64 of the version of Debian's Qt here (its moc, rcc and
# uic do the cross-build's work): the one in TALVEN_QT_MINGW, else the one in
# /opt/qt6-mingw-<version>, /opt/qt6-mingw-6.4.2 on Debian 12. When there is none, it builds one
# there from Debian's own qt6-base source (Core, Gui, Widgets, Test, the Windows platform plugin
# and style): about 50 minutes on two processors, once. Packages are installed as for the other
# commands (root, or sudo).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"

# Runs a command as root: directly when we are, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Debian's qt6-base source of the version, unpacked into the directory; prints its path.
fetch_qt_source() {
    local work=$1 version=$2
    if ! (cd "$work" && apt-get source --print-uris qt6-base >/dev/null 2>&1); then
        # No source lists yet: those of the binary mirror, for the source packages.
        local mirror
        mirror=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/* \
            2>/dev/null | grep -o -E 'https?://[^ ]*/debian/?' | grep -v security | head -n 1)
        [ -n "$mirror" ] || die "no Debian mirror found for qt6-base's source"
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
            "$mirror" "$(. /etc/os-release && echo "$VERSION_CODENAME")" \
            /usr/share/keyrings/debian-archive-keyring.gpg |
            as_root tee /etc/apt/sources.list.d/talven-qt-source.sources >/dev/null
        as_root apt-get update -q >/dev/null
    fi
    # Debian's own version, the one its Qt tools here are of; checked below.
    (cd "$work" && apt-get source -qq qt6-base >/dev/null) ||
        die "cannot fetch Debian's qt6-base source"
    local source
    source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    grep -q "QT_REPO_MODULE_VERSION \"$version\"" "$source/.cmake.conf" ||
        die "the source in $source is not Qt $version"
    printf '%s\n' "$source"
}

# Cross-builds Qt into the prefix with the project's toolchain file. Debian's source lacks the
# tablet (wintab) headers, and its DirectWrite 3 wants Direct2D in this version; the rest is what
# the programs and their tests use.
build_qt_mingw() {
    local prefix=$1 version work source
    ensure_packages dpkg-dev qt6-base-dev
    version=$(qt_package_version "$TALVEN_HOST_QT_TOOLS")
    work=$(mktemp -d "${TMPDIR:-/tmp}/talven-qt-mingw.XXXXXX")
    # shellcheck disable=SC2064 # the directory is known now
    trap "rm -rf '$work'" EXIT
    section "Building Qt $version for MinGW-w64 into $prefix (about 50 minutes)"
    source=$(fetch_qt_source "$work" "$version")
    cmake -G Ninja -S "$source" -B "$work/build" \
        -DCMAKE_TOOLCHAIN_FILE="$TALVEN_WINDOWS_TOOLCHAIN" -DTALVEN_QT_MINGW="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_pkg_config=OFF -DFEATURE_testlib=ON -DFEATURE_network=OFF -DFEATURE_sql=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_printsupport=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_androiddeployqt=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
        -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_system_libb2=OFF -DFEATURE_system_textmarkdownreader=OFF \
        >"$work/configure.log" 2>&1 || {
        tail -n 30 "$work/configure.log" >&2
        die "configuring Qt failed"
    }
    cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || {
        grep -m 5 -B 2 -A 5 'error' "$work/build.log" >&2
        die "building Qt failed"
    }
    if [ -w "$(dirname "$prefix")" ] || [ -w "$prefix" ]; then
        cmake --install "$work/build" >/dev/null
    else
        as_root cmake --install "$work/build" >/dev/null
    fi
}

ensure_packages "${TALVEN_WINDOWS_PACKAGES[@]}"
qt=$(find_qt_mingw) || {
    build_qt_mingw "$(qt_mingw_prefix)"
    qt=$(find_qt_mingw) || die "no Qt for MinGW after building it"
}
mismatch=$(qt_tools_mismatch "$qt")
[ -z "$mismatch" ] || die "$mismatch: set TALVEN_QT_MINGW to a Qt for MinGW of their version"
section "Cross-building for Windows (build-windows/, Qt in $qt)"
build_windows "$qt"
zip=$(windows_zip)
msi=$(windows_msi)
echo "Windows package: $zip ($(du -k "$zip" | cut -f1) KiB)"
echo "Windows installer: $msi ($(du -k "$msi" | cut -f1) KiB)"
