# The third-party libraries of the Windows build: Qt, libxlsxwriter and libcurl, cross-built from
# Debian's source packages by tools/windows-deps into a per-user cache. This file is their one recipe:
# the script reads it (cmake -P, below) to know what to build and where; the toolchain includes it
# to find what was built. Each cache folder is named after the version and a hash of the recipe,
# so a changed recipe builds into, and is looked for in, a new folder.
#
#   cmake -P cmake/WindowsDeps.cmake       prints the recipe as shell assignments
#
# Included (by the toolchain, which adds the folders to its search roots, and by the Linux build,
# which tells whether the Windows window tests can run), it sets, for what is built:
#   KESTROVA_WINDOWS_QT_DIR            Qt for Windows (DLLs), or empty
#   KESTROVA_WINDOWS_XLSXWRITER_DIR    libxlsxwriter for Windows (static), or empty
#   KESTROVA_WINDOWS_CURL_DIR          libcurl for Windows (static), or empty
#   KESTROVA_WINDOWS_RUNTIME_DLLS      the MinGW runtime DLLs that ship beside the Qt DLLs
#   KESTROVA_WINDOWS_NOTICES_PARTS     each cache's third-party notices
#   KESTROVA_QT_HOST_PATH, KESTROVA_QT_HOST_PATH_CMAKE_DIR   the host Qt (moc, rcc, uic)

# Bump when tools/windows-deps changes what it puts into a cache folder.
set(kestrova_windows_deps_revision 1)

# The cache root: ~/.cache/kestrova, or $XDG_CACHE_HOME/kestrova.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(kestrova_windows_deps_root "$ENV{XDG_CACHE_HOME}/kestrova")
else()
  set(kestrova_windows_deps_root "$ENV{HOME}/.cache/kestrova")
endif()

# Qt: the version of the host's moc, rcc and uic, which the cross build uses.
set(kestrova_qt_host_tools_package qt6-base-dev-tools)
set(kestrova_qt_source_package qt6-base)
set(KESTROVA_QT_HOST_PATH /usr)
set(KESTROVA_QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
set(kestrova_qt_configure_flags
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  -DQT_HOST_PATH=${KESTROVA_QT_HOST_PATH}
  -DQT_HOST_PATH_CMAKE_DIR=${KESTROVA_QT_HOST_PATH_CMAKE_DIR}
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_gui=ON
  -DFEATURE_widgets=ON
  -DFEATURE_testlib=ON
  -DFEATURE_style_windowsvista=ON
  -DFEATURE_freetype=ON
  -DFEATURE_harfbuzz=ON
  -DFEATURE_png=ON
  -DFEATURE_accessibility=ON
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF)
file(GLOB kestrova_qt_patches LIST_DIRECTORIES false
  "${CMAKE_CURRENT_LIST_DIR}/windows-deps/qt/*.patch")

# libxlsxwriter: static, its own minizip and temporary files (Windows' tmpfile() writes to the
# drive's root, where a user may not write), zlib from Debian's MinGW-w64 zlib.
set(kestrova_xlsxwriter_source_package libxlsxwriter)
set(kestrova_xlsxwriter_source_version 1.1.4-2)
set(kestrova_xlsxwriter_configure_flags
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DUSE_SYSTEM_MINIZIP=OFF
  -DUSE_STANDARD_TMPFILE=OFF
  -DUSE_OPENSSL_MD5=OFF
  -DUSE_NO_MD5=OFF
  -DUSE_DTOA_LIBRARY=OFF
  -DZLIB_USE_STATIC_LIBS=ON
  -DBUILD_TESTS=OFF
  -DBUILD_EXAMPLES=OFF)
file(GLOB kestrova_xlsxwriter_patches LIST_DIRECTORIES false
  "${CMAKE_CURRENT_LIST_DIR}/windows-deps/xlsxwriter/*.patch")

# libcurl: static, HTTP and HTTPS only, on Windows' own TLS (Schannel) and the system's
# certificate store, with no other library: no compression, IDN, HTTP/2, SSH or public suffix
# list, no HTTP authentication. The version is the one Debian's Linux packages ship, so both
# platforms run the same HTTP code.
set(kestrova_curl_source_package curl)
set(kestrova_curl_source_version 7.88.1-10+deb12u15)
set(kestrova_curl_configure_flags
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_CURL_EXE=OFF
  -DBUILD_TESTING=OFF
  -DENABLE_MANUAL=OFF
  -DHTTP_ONLY=ON
  -DCURL_USE_SCHANNEL=ON
  -DCURL_USE_OPENSSL=OFF
  -DCURL_WINDOWS_SSPI=OFF
  -DCURL_DISABLE_CRYPTO_AUTH=ON
  -DCURL_ZLIB=OFF
  -DCURL_BROTLI=OFF
  -DCURL_ZSTD=OFF
  -DUSE_NGHTTP2=OFF
  -DUSE_LIBIDN2=OFF
  -DUSE_WIN32_IDN=OFF
  -DCURL_USE_LIBPSL=OFF
  -DCURL_USE_LIBSSH2=OFF
  -DCURL_USE_LIBSSH=OFF
  -DCURL_USE_GSSAPI=OFF
  -DENABLE_UNIX_SOCKETS=OFF
  -DENABLE_THREADED_RESOLVER=ON
  -DCURL_CA_BUNDLE=none
  -DCURL_CA_PATH=none)
file(GLOB kestrova_curl_patches LIST_DIRECTORIES false
  "${CMAKE_CURRENT_LIST_DIR}/windows-deps/curl/*.patch")

# kestrova_recipe_hash(OUT SOURCE_VERSION FLAGS_VAR PATCHES_VAR): 12 hex digits over the
# Debian source version, the configure flags, the patches' contents and the script's revision.
function(kestrova_recipe_hash out source_version flags_var patches_var)
  set(text "revision ${kestrova_windows_deps_revision}\nsource ${source_version}\n")
  foreach(flag IN LISTS ${flags_var})
    string(APPEND text "flag ${flag}\n")
  endforeach()
  foreach(patch IN LISTS ${patches_var})
    get_filename_component(name "${patch}" NAME)
    file(SHA256 "${patch}" digest)
    string(APPEND text "patch ${name} ${digest}\n")
  endforeach()
  string(SHA256 digest "${text}")
  string(SUBSTRING "${digest}" 0 12 digest)
  set(${out} ${digest} PARENT_SCOPE)
endfunction()

# The host's Qt tools decide the Qt version; without them there is no Qt for Windows to find.
execute_process(
  COMMAND dpkg-query -W -f=\${Version} ${kestrova_qt_host_tools_package}
  OUTPUT_VARIABLE kestrova_qt_source_version ERROR_QUIET RESULT_VARIABLE kestrova_dpkg_result)
if(kestrova_dpkg_result EQUAL 0 AND kestrova_qt_source_version MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)")
  set(kestrova_qt_version ${CMAKE_MATCH_1})
  kestrova_recipe_hash(kestrova_qt_hash ${kestrova_qt_source_version}
    kestrova_qt_configure_flags kestrova_qt_patches)
  set(kestrova_qt_cache_dir "${kestrova_windows_deps_root}/qt-${kestrova_qt_version}-mingw64-${kestrova_qt_hash}")
else()
  set(kestrova_qt_source_version "")
  set(kestrova_qt_cache_dir "")
endif()

string(REGEX REPLACE "-[^-]*$" "" kestrova_xlsxwriter_version ${kestrova_xlsxwriter_source_version})
kestrova_recipe_hash(kestrova_xlsxwriter_hash ${kestrova_xlsxwriter_source_version}
  kestrova_xlsxwriter_configure_flags kestrova_xlsxwriter_patches)
set(kestrova_xlsxwriter_cache_dir
  "${kestrova_windows_deps_root}/xlsxwriter-${kestrova_xlsxwriter_version}-mingw64-${kestrova_xlsxwriter_hash}")

string(REGEX REPLACE "-[^-]*$" "" kestrova_curl_version ${kestrova_curl_source_version})
kestrova_recipe_hash(kestrova_curl_hash ${kestrova_curl_source_version}
  kestrova_curl_configure_flags kestrova_curl_patches)
set(kestrova_curl_cache_dir
  "${kestrova_windows_deps_root}/curl-${kestrova_curl_version}-mingw64-${kestrova_curl_hash}")

# The MinGW runtime that the Qt DLLs link to; the script copies it into the Qt cache's bin/.
set(kestrova_mingw_runtime_dlls libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

# A cache folder counts once the script has finished it: it writes the stamp last.
set(kestrova_windows_deps_stamp share/kestrova/recipe.txt)
set(kestrova_windows_deps_notices share/kestrova/THIRD-PARTY-NOTICES.txt)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # Shell assignments for tools/windows-deps; the flags hold no spaces or quotes.
  function(kestrova_print_array name list_var)
    foreach(item IN LISTS ${list_var})
      if(item MATCHES "[ \t'\"$`\\\\]")
        message(FATAL_ERROR "Recipe entry needs quoting, which the script does not do: ${item}")
      endif()
    endforeach()
    list(JOIN ${list_var} "' '" joined)
    if(joined STREQUAL "")
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${name}=()")
    else()
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${name}=('${joined}')")
    endif()
  endfunction()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo
    "deps_root='${kestrova_windows_deps_root}'
stamp='${kestrova_windows_deps_stamp}'
notices='${kestrova_windows_deps_notices}'
qt_host_tools_package='${kestrova_qt_host_tools_package}'
qt_source_package='${kestrova_qt_source_package}'
qt_source_version='${kestrova_qt_source_version}'
qt_version='${kestrova_qt_version}'
qt_dir='${kestrova_qt_cache_dir}'
xlsxwriter_source_package='${kestrova_xlsxwriter_source_package}'
xlsxwriter_source_version='${kestrova_xlsxwriter_source_version}'
xlsxwriter_version='${kestrova_xlsxwriter_version}'
xlsxwriter_dir='${kestrova_xlsxwriter_cache_dir}'
curl_source_package='${kestrova_curl_source_package}'
curl_source_version='${kestrova_curl_source_version}'
curl_version='${kestrova_curl_version}'
curl_dir='${kestrova_curl_cache_dir}'")
  kestrova_print_array(runtime_dlls kestrova_mingw_runtime_dlls)
  kestrova_print_array(qt_flags kestrova_qt_configure_flags)
  kestrova_print_array(qt_patches kestrova_qt_patches)
  kestrova_print_array(xlsxwriter_flags kestrova_xlsxwriter_configure_flags)
  kestrova_print_array(xlsxwriter_patches kestrova_xlsxwriter_patches)
  kestrova_print_array(curl_flags kestrova_curl_configure_flags)
  kestrova_print_array(curl_patches kestrova_curl_patches)
  return()
endif()

set(KESTROVA_WINDOWS_QT_DIR "")
set(KESTROVA_WINDOWS_XLSXWRITER_DIR "")
set(KESTROVA_WINDOWS_CURL_DIR "")
set(KESTROVA_WINDOWS_RUNTIME_DLLS "")
set(KESTROVA_WINDOWS_NOTICES_PARTS "")
if(kestrova_qt_cache_dir AND EXISTS "${kestrova_qt_cache_dir}/${kestrova_windows_deps_stamp}")
  set(KESTROVA_WINDOWS_QT_DIR "${kestrova_qt_cache_dir}")
  list(TRANSFORM kestrova_mingw_runtime_dlls PREPEND "${kestrova_qt_cache_dir}/bin/"
    OUTPUT_VARIABLE KESTROVA_WINDOWS_RUNTIME_DLLS)
  list(APPEND KESTROVA_WINDOWS_NOTICES_PARTS "${kestrova_qt_cache_dir}/${kestrova_windows_deps_notices}")
endif()
if(EXISTS "${kestrova_xlsxwriter_cache_dir}/${kestrova_windows_deps_stamp}")
  set(KESTROVA_WINDOWS_XLSXWRITER_DIR "${kestrova_xlsxwriter_cache_dir}")
  list(APPEND KESTROVA_WINDOWS_NOTICES_PARTS
    "${kestrova_xlsxwriter_cache_dir}/${kestrova_windows_deps_notices}")
endif()
if(EXISTS "${kestrova_curl_cache_dir}/${kestrova_windows_deps_stamp}")
  set(KESTROVA_WINDOWS_CURL_DIR "${kestrova_curl_cache_dir}")
  list(APPEND KESTROVA_WINDOWS_NOTICES_PARTS "${kestrova_curl_cache_dir}/${kestrova_windows_deps_notices}")
endif()
