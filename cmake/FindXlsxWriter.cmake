# Finds libxlsxwriter and defines the imported target XlsxWriter::XlsxWriter: Debian's
# libxlsxwriter-dev in the Linux build; in the Windows cross build the static library that
# tools/windows-deps puts in the per-user cache (the toolchain adds it to the search roots), which
# also needs zlib (Debian's libz-mingw-w64-dev, linked statically too).
#   find_package(XlsxWriter REQUIRED)
#   target_link_libraries(app PRIVATE XlsxWriter::XlsxWriter)
find_path(XlsxWriter_INCLUDE_DIR xlsxwriter.h)
find_library(XlsxWriter_LIBRARY NAMES xlsxwriter)
if(XlsxWriter_INCLUDE_DIR AND EXISTS "${XlsxWriter_INCLUDE_DIR}/xlsxwriter.h")
  file(STRINGS "${XlsxWriter_INCLUDE_DIR}/xlsxwriter.h" xlsxwriter_version_line
    REGEX "#define LXW_VERSION \"[^\"]*\"")
  string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" XlsxWriter_VERSION "${xlsxwriter_version_line}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(XlsxWriter
  REQUIRED_VARS XlsxWriter_LIBRARY XlsxWriter_INCLUDE_DIR
  VERSION_VAR XlsxWriter_VERSION)
mark_as_advanced(XlsxWriter_INCLUDE_DIR XlsxWriter_LIBRARY)

if(XlsxWriter_FOUND AND NOT TARGET XlsxWriter::XlsxWriter)
  add_library(XlsxWriter::XlsxWriter UNKNOWN IMPORTED)
  set_target_properties(XlsxWriter::XlsxWriter PROPERTIES
    IMPORTED_LOCATION "${XlsxWriter_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${XlsxWriter_INCLUDE_DIR}")
  if(XlsxWriter_LIBRARY MATCHES "\\.a$")
    set(xlsxwriter_zlib_static ${ZLIB_USE_STATIC_LIBS})
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    set(ZLIB_USE_STATIC_LIBS ${xlsxwriter_zlib_static})
    set_property(TARGET XlsxWriter::XlsxWriter APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  endif()
endif()
