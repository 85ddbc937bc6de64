# 64-bit Windows with Debian's MinGW-w64 (GCC, posix threads: std::thread needs them), and a Qt
# cross-built with the same compiler. The Qt prefix comes from TALVEN_QT_MINGW (environment or
# cache), default /opt/qt6-mingw-6.4.2; moc, rcc and uic are the build machine's own (Debian's
# qt6-base-dev-tools of the same Qt version).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT TALVEN_QT_MINGW)
    if(DEFINED ENV{TALVEN_QT_MINGW})
        set(TALVEN_QT_MINGW $ENV{TALVEN_QT_MINGW})
    else()
        set(TALVEN_QT_MINGW /opt/qt6-mingw-6.4.2)
    endif()
endif()
set(TALVEN_QT_MINGW ${TALVEN_QT_MINGW} CACHE PATH "Qt cross-built for MinGW-w64")
# The compiler checks run in projects of their own, which see only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALVEN_QT_MINGW)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TALVEN_QT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
