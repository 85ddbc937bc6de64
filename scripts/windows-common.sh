# shellcheck shell=bash disable=SC2034
# Shared by windows.sh and windows-test.sh (sourced after common.sh): the Qt for MinGW, the
# cross-build, the zip and the installer.

TALVEN_WINDOWS_BUILD=$TALVEN_ROOT/build-windows
TALVEN_WINDOWS_TOOLCHAIN=$TALVEN_ROOT/cmake/mingw-w64-x86_64.cmake
# Debian's MinGW-w64 with posix threads, and the host's moc, rcc and uic of the same Qt version.
TALVEN_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-tools qt6-base-dev-tools cmake ninja-build wixl)
TALVEN_WINE_PACKAGES=(wine wine64 xvfb xauth xdotool)

TALVEN_HOST_QT_TOOLS=/usr/lib/x86_64-linux-gnu/cmake/Qt6CoreTools/Qt6CoreToolsConfigVersionImpl.cmake

# The version in a Qt package's CMake version file.
qt_package_version() {
    sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$1" 2>/dev/null | head -n 1
}

# Where the Qt for MinGW is looked for and built: TALVEN_QT_MINGW when set, else
# /opt/qt6-mingw-<version of this machine's Qt tools>, which the cross-build must use.
qt_mingw_prefix() {
    printf '%s\n' "${TALVEN_QT_MINGW:-/opt/qt6-mingw-$(qt_package_version "$TALVEN_HOST_QT_TOOLS")}"
}

# The Qt for MinGW to build with; prints it, fails when there is none.
find_qt_mingw() {
    local prefix
    prefix=$(qt_mingw_prefix)
    [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || return 1
    printf '%s\n' "$prefix"
}

# The cross-build runs this machine's moc, rcc and uic: they must be of the Qt for MinGW's own
# version (moc's output fits only its own Qt's headers). Prints why not; nothing when they are.
#   qt_tools_mismatch QT_PREFIX
qt_tools_mismatch() {
    local target host
    target=$(qt_package_version "$1/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake")
    host=$(qt_package_version "$TALVEN_HOST_QT_TOOLS")
    [ "$target" = "$host" ] ||
        printf 'the Qt for MinGW in %s is %s, the Qt tools here (qt6-base-dev-tools) are %s\n' \
            "$1" "${target:-of no version}" "${host:-missing}"
}

# Cross-builds the programs and the suites for Windows in build-windows/ (warnings are errors)
# and makes the zip and the installer. Under Wine, CTest runs the suites as Windows programs.
#   build_windows QT_PREFIX
build_windows() {
    local qt=$1
    build_tree "$TALVEN_WINDOWS_BUILD" "-DCMAKE_TOOLCHAIN_FILE=$TALVEN_WINDOWS_TOOLCHAIN \
-DTALVEN_QT_MINGW=$qt -DCMAKE_PREFIX_PATH=$qt -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEN_WERROR=ON"
    (cd "$TALVEN_WINDOWS_BUILD" && cpack -G ZIP >cpack.log 2>&1) || {
        cat "$TALVEN_WINDOWS_BUILD/cpack.log" >&2
        die "making the zip failed"
    }
    build_msi
}

# The project's version, as the Windows build was configured with it.
windows_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$TALVEN_WINDOWS_BUILD/CMakeCache.txt"
}

# The installer (packaging/windows/talven.wxs) over what the zip holds: installed into a stage,
# listed for the program folder by wixl-heat, and made into an MSI by wixl.
build_msi() {
    local work=$TALVEN_WINDOWS_BUILD/msi
    rm -rf "$work" && mkdir -p "$work"
    cmake --install "$TALVEN_WINDOWS_BUILD" --prefix "$work/stage" --strip >"$work/install.log" 2>&1 || {
        cat "$work/install.log" >&2
        die "staging the installer's files failed"
    }
    cp "$TALVEN_ROOT/packaging/windows/talven.wxs" "$TALVEN_ROOT/packaging/windows/talven.ico" "$work/"
    # wixl takes the files' paths relative to its sources. Every component is a 64-bit one, as
    # its folder is.
    (
        cd "$work" &&
            find stage -type f | LC_ALL=C sort |
            wixl-heat --prefix stage/ --directory-ref INSTALLDIR --component-group ProgramFiles \
                --var var.Stage | sed 's/ Guid="\*">/ Guid="*" Win64="yes">/' >files.wxs &&
            wixl --arch x64 -D Version="$(windows_version)" -D Stage=stage -D Icon=talven.ico \
                -o "$(windows_msi)" talven.wxs files.wxs >wixl.log 2>&1
    ) || {
        cat "$work/wixl.log" >&2
        die "making the installer failed"
    }
}

# The zip and the installer build_windows made.
windows_zip() {
    printf '%s\n' "$TALVEN_WINDOWS_BUILD/talven-windows-x64-$(windows_version).zip"
}
windows_msi() {
    printf '%s\n' "$TALVEN_WINDOWS_BUILD/talven-windows-x64-$(windows_version).msi"
}
