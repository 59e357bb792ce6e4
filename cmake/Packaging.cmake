# `cmake --install` lays out one Kestrova folder; CPack packs it once per generator.
#
#   <prefix>/kestrova, kestrova-fetch        the programs (their install() rules live in app/, cli/)
#   <prefix>/translations/qtbase_ja.qm       Qt's own Japanese texts for the standard dialogs
#   <prefix>/README.md, docs/                the README and both user guides
#   <prefix>/DEPENDENCIES.txt, add-to-menu   folder only: the Debian packages it needs, and a menu
#                                            entry for the folder wherever it was unpacked
#   <prefix>/share/applications, share/icons the desktop entry and icon the dock needs (a .deb puts
#                                            them in /usr/share: cmake/InstallDesktopEntry.cmake)
#
# Generators, each with its own section below and its layout in cmake/CPackOptions.cmake:
#   TGZ  kestrova-<version>-Linux.tar.gz, the portable folder
#   DEB  kestrova_<version>_amd64.deb, the programs under /opt/kestrova
#   ZIP  (the Windows cross build) kestrova-fetch.exe with a short readme in Japanese and in
#        English (UTF-8 with a byte-order mark, CR LF: Notepad reads both)
# The simulated site, the tests and the benchmarks are never installed.

# --- What every package holds ---

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/windows/README-ja.txt
                ${PROJECT_SOURCE_DIR}/docs/windows/README-en.txt DESTINATION .)
else()
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/docs/guide.en.md" "${PROJECT_SOURCE_DIR}/docs/guide.ja.md"
          DESTINATION docs)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/screenshots" DESTINATION docs
          FILES_MATCHING PATTERN "*.png")
endif()

if(KESTROVA_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  # The dialogs speak Japanese only with Qt's catalogue; ship it beside the program so the
  # folder works on a machine without qt6-translations-l10n.
  set(kestrova_qt_ja "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_ja.qm")
  if(EXISTS "${kestrova_qt_ja}")
    install(FILES "${kestrova_qt_ja}" DESTINATION translations)
  else()
    message(WARNING "${kestrova_qt_ja} not found (qt6-translations-l10n): "
                    "the installed folder's dialogs will be in English")
  endif()

  if(NOT WIN32)
    install(CODE "
      set(KESTROVA_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/taskbar/kestrova.desktop\")
      set(KESTROVA_DESKTOP_ICON \"${PROJECT_SOURCE_DIR}/taskbar/kestrova.svg\")
      set(KESTROVA_DESKTOP_WORK \"${PROJECT_BINARY_DIR}/generated/desktop\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")")
  endif()
endif()

# A folder (not a system package) tells which Debian packages it needs, and can add itself to
# the user's menu once unpacked.
function(kestrova_install_in_folder_only type file)
  install(CODE "
    if(NOT \"\$ENV{KESTROVA_PACKAGE_LAYOUT}\" STREQUAL \"system\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" TYPE ${type} FILES \"${file}\")
    endif()")
endfunction()
if(UNIX AND NOT APPLE)
  kestrova_install_in_folder_only(FILE "${PROJECT_SOURCE_DIR}/docs/DEPENDENCIES.txt")
  if(KESTROVA_BUILD_GUI)
    kestrova_install_in_folder_only(PROGRAM "${PROJECT_SOURCE_DIR}/taskbar/add-to-menu")
  endif()
endif()

set(CPACK_PACKAGE_NAME "kestrova")
set(CPACK_PACKAGE_VENDOR "Kestrova")
set(CPACK_PACKAGE_CONTACT "Kestrova developers <kestrova@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Saves the public entries of an insurance-agency directory site as a CP932 CSV file")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
# The layout each generator gets (install prefix, where the desktop entry goes).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/CPackOptions.cmake")
set(CPACK_GENERATOR "")

# --- ZIP: the command for Windows ---
if(WIN32)
  list(APPEND CPACK_GENERATOR "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

# --- TGZ: the portable folder ---
list(APPEND CPACK_GENERATOR "TGZ")
# The archive unpacks into one folder, kestrova-<version>-<system>/, which is the program folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# --- DEB: a package for Debian, programs under /opt/kestrova ---
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND KESTROVA_BUILD_GUI)
  find_program(KESTROVA_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KESTROVA_DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR "DEB")
  else()
    message(STATUS "dpkg-shlibdeps not found (dpkg-dev): cpack makes no .deb")
  endif()
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  # The summary line comes first by itself (CPACK_PACKAGE_DESCRIPTION_SUMMARY).
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Kestrova harvests the entries of the chosen prefectures and categories from an
insurance-agency directory web site into a CSV file (CP932, CR LF) that a
spreadsheet opens directly. It has a window, kestrova, and a command for
terminals and cron, kestrova-fetch. Both are installed in /opt/kestrova; the
window keeps its settings in ~/.config/kestrova.")
  # Qt, libcurl and the C++ runtime come from the binaries; the window's texts need a Japanese
  # font (the icon is compiled in as PNGs), and opening the finished CSV needs xdg-open.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()

include(CPack)
