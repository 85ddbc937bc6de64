# What a Windows program of this build loads besides Windows' own libraries, where this build
# took it from: Qt's libraries and plugins (TALVEN_QT_BIN, TALVEN_QT_PLUGINS) and the MinGW
# runtime, which the compiler knows (TALVEN_MINGW_RUNTIME).
get_target_property(_talven_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(TALVEN_QT_BIN ${_talven_qt_core} DIRECTORY)
get_filename_component(TALVEN_QT_PLUGINS ${TALVEN_QT_BIN}/../plugins ABSOLUTE)
set(TALVEN_MINGW_RUNTIME)
foreach(_talven_dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_talven_dll}
                    OUTPUT_VARIABLE _talven_found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_talven_found}" OR NOT EXISTS "${_talven_found}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${_talven_dll} is")
    endif()
    list(APPEND TALVEN_MINGW_RUNTIME ${_talven_found})
endforeach()
