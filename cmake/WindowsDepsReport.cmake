# The Windows build: says which of tools/windows-deps' caches the toolchain found (without Qt
# there is no window to build), and joins their third-party notices into one file that the
# Windows package carries, named by KESTROVA_WINDOWS_THIRD_PARTY_NOTICES (empty while a cache is
# missing).
set(kestrova_windows_deps_hint "tools/windows-deps builds it into ${kestrova_windows_deps_root}")
if(KESTROVA_WINDOWS_QT_DIR)
  message(STATUS "Qt for Windows: ${KESTROVA_WINDOWS_QT_DIR}")
elseif(KESTROVA_BUILD_GUI)
  # Off for this configure only: the window comes in by itself once the cache is there.
  set(KESTROVA_BUILD_GUI OFF)
  message(STATUS "Qt for Windows not found: the Windows window parts are off (${kestrova_windows_deps_hint})")
endif()
if(KESTROVA_WINDOWS_XLSXWRITER_DIR)
  message(STATUS "libxlsxwriter for Windows: ${KESTROVA_WINDOWS_XLSXWRITER_DIR}")
else()
  message(STATUS "libxlsxwriter for Windows not found: the Excel output is off (${kestrova_windows_deps_hint})")
endif()

# libcurl is the download itself: without it there is nothing to build.
if(KESTROVA_WINDOWS_CURL_DIR)
  message(STATUS "libcurl for Windows: ${KESTROVA_WINDOWS_CURL_DIR}")
else()
  message(FATAL_ERROR "libcurl for Windows not found: ${kestrova_windows_deps_hint}")
endif()

set(KESTROVA_WINDOWS_THIRD_PARTY_NOTICES "")
# Whatever the package ships from a cache, its licences go with it.
if(KESTROVA_WINDOWS_NOTICES_PARTS)
  set(KESTROVA_WINDOWS_THIRD_PARTY_NOTICES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  set(notices "")
  foreach(part IN LISTS KESTROVA_WINDOWS_NOTICES_PARTS)
    file(READ ${part} text)
    string(APPEND notices "${text}")
  endforeach()
  set(old "")
  if(EXISTS ${KESTROVA_WINDOWS_THIRD_PARTY_NOTICES})
    file(READ ${KESTROVA_WINDOWS_THIRD_PARTY_NOTICES} old)
  endif()
  if(NOT old STREQUAL notices)
    file(WRITE ${KESTROVA_WINDOWS_THIRD_PARTY_NOTICES} "${notices}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTROVA_WINDOWS_NOTICES_PARTS})
endif()
