# Cross-builds Kestrova for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix:
# the posix thread model, which std::thread and std::mutex need). The window is built when Qt for
# Windows is in the cache (below). How each program links the C++ runtime: kestrova_options.
#
#   cmake -S . -B build/windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kestrova_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kestrova_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kestrova_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${kestrova_mingw_triple}-windres)

# Headers and libraries come from the MinGW tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${kestrova_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would hand out the host's packages (their -I/usr/include breaks a cross build).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${kestrova_mingw_triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Qt, libxlsxwriter and libcurl for Windows from the per-user cache that tools/windows-deps fills:
# their folders join the search roots, so find_package(Qt6), find_package(XlsxWriter) and
# find_package(CURL) need no arguments. Qt's build tools (moc, rcc, uic) are the host's, of the
# same version.
include(${CMAKE_CURRENT_LIST_DIR}/../WindowsDeps.cmake)
foreach(kestrova_windows_dep IN ITEMS ${KESTROVA_WINDOWS_QT_DIR} ${KESTROVA_WINDOWS_XLSXWRITER_DIR}
                                    ${KESTROVA_WINDOWS_CURL_DIR})
  list(APPEND CMAKE_FIND_ROOT_PATH ${kestrova_windows_dep})
  list(APPEND CMAKE_PREFIX_PATH ${kestrova_windows_dep})
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
if(KESTROVA_WINDOWS_QT_DIR)
  set(QT_HOST_PATH ${KESTROVA_QT_HOST_PATH})
  set(QT_HOST_PATH_CMAKE_DIR ${KESTROVA_QT_HOST_PATH_CMAKE_DIR})
endif()

# Tests run under Wine when it is there (Debian's wine package puts the wine64 loader on PATH).
find_program(KESTROVA_WINE NAMES wine wine64 NO_CMAKE_FIND_ROOT_PATH)
if(KESTROVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROVA_WINE})
endif()
