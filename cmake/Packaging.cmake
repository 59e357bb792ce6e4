# `cmake --install` lays out one Kestrova folder; CPack packs it once per generator.
#
#   <prefix>/kestrova, kestrova-fetch        the programs (their install() rules live in app/, cli/)
#   <prefix>/translations/qtbase_ja.qm       Qt's own Japanese texts for the standard dialogs
#   <prefix>/README.md                       the users' README (docs/README.user.md)
#   <prefix>/doc/guide.*.html, doc/screenshots the user guides as HTML, made by docs/CMakeLists.txt
#   <prefix>/DEPENDENCIES.txt, add-to-menu   folder only: the Debian packages it needs, and a menu
#                                            entry for the folder wherever it was unpacked
#   <prefix>/share/applications, share/icons the desktop entry and icon the dock needs (a .deb puts
#                                            them in /usr/share: cmake/InstallDesktopEntry.cmake)
#
# The .deb also puts links in /usr/bin, copyright files, changelogs and the manual page in /usr/share
# (cmake/DebianPackage.cmake).
#
# Generators, each with its own section below and its layout in cmake/CPackOptions.cmake:
#   TGZ  kestrova-<version>-Linux.tar.gz, the portable folder
#   DEB  kestrova_<version>_amd64.deb (the window) and kestrova-fetch_<version>_amd64.deb (the
#        command alone), the programs under /opt/kestrova
#   ZIP  (the Windows cross build) kestrova.exe with Qt's DLLs and plugins (app/), kestrova-fetch.exe,
#        qtbase_ja.qm, the third-party notices and a readme in Japanese and in English (UTF-8 with
#        a byte-order mark, CR LF: Notepad reads both)
#   and, not a CPack generator, the target `installer`: kestrova-<version>-setup.exe from the
#        same files (cmake/WindowsInstaller.cmake, cmake/windows/installer.nsi)
# The simulated site, the tests and the benchmarks are never installed.

# --- What every package holds ---

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/windows/README-ja.txt
                ${PROJECT_SOURCE_DIR}/docs/windows/README-en.txt DESTINATION .)
  if(KESTROVA_WINDOWS_THIRD_PARTY_NOTICES)
    install(FILES ${KESTROVA_WINDOWS_THIRD_PARTY_NOTICES} DESTINATION .)
  endif()
else()
  # The users' README; the developers' README and design documents stay in the source tree.
  install(FILES "${PROJECT_SOURCE_DIR}/docs/README.user.md" DESTINATION . RENAME README.md)
endif()

if(KESTROVA_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  # The dialogs speak Japanese only with Qt's catalogue; ship it beside the program so the
  # folder works on a machine without qt6-translations-l10n. A .qm file is the same on every
  # platform: the Windows build takes the host's (Qt for Windows is built without them).
  find_file(KESTROVA_QTBASE_JA qtbase_ja.qm
    PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" "${QT_HOST_PATH}/share/qt6/translations"
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(KESTROVA_QTBASE_JA)
    install(FILES "${KESTROVA_QTBASE_JA}" DESTINATION translations)
  else()
    message(WARNING "qtbase_ja.qm not found (qt6-translations-l10n): "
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
    "Saves the public entries of an insurance-agency directory site as an Excel workbook or a CSV file")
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
  # The per-user setup program beside it, from the same files (Debian's nsis makes it):
  # `cmake --build build/windows --target installer` once the tree is built.
  find_program(KESTROVA_MAKENSIS makensis)
  if(KESTROVA_MAKENSIS)
    add_custom_target(installer
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DMAKENSIS=${KESTROVA_MAKENSIS}
              -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/windows/installer.nsi
              -DVERSION=${PROJECT_VERSION} -DICON=${PROJECT_SOURCE_DIR}/app/windows/kestrova.ico
              -DOUTFILE=${CPACK_PACKAGE_DIRECTORY}/kestrova-${PROJECT_VERSION}-setup.exe
              -P ${PROJECT_SOURCE_DIR}/cmake/WindowsInstaller.cmake
      VERBATIM)
  endif()
  return()
endif()

# --- TGZ: the portable folder ---
list(APPEND CPACK_GENERATOR "TGZ")
# The archive unpacks into one folder, kestrova-<version>-<system>/, which is the program folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# --- DEB: two packages for Debian, programs under /opt/kestrova, on PATH through /usr/bin ---
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND KESTROVA_BUILD_GUI)
  find_program(KESTROVA_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KESTROVA_DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR "DEB")
  else()
    message(STATUS "dpkg-shlibdeps not found (dpkg-dev): cpack makes no .deb")
  endif()
  include(${PROJECT_SOURCE_DIR}/cmake/DebianPackage.cmake)
  # One package per install component: kestrova-fetch alone for servers, and kestrova, the
  # window, which depends on it (the command is then installed once, by one package).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL fetch window)
  set(CPACK_COMPONENT_WINDOW_DEPENDS fetch)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SOURCE "kestrova")
  set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  # Qt, libcurl, libxlsxwriter and the C++ runtime come from each package's binaries.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FETCH_PACKAGE_NAME "kestrova-fetch")
  set(CPACK_COMPONENT_FETCH_DESCRIPTION
      "Saves the entries of an insurance-agency directory site (command)
kestrova-fetch harvests the entries of the chosen prefectures and categories
from an insurance-agency directory web site into an Excel workbook, whose
every cell is the site's text, or into a CSV file (CP932, CR LF). It is a
command for terminals and cron, with no window, no Qt and no font: install
kestrova for the window. The program is in /opt/kestrova, on PATH through
/usr/bin.")
  # The window's texts need a Japanese font (the icon is compiled in as PNGs), and opening the
  # finished file needs xdg-open.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME "kestrova")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "xdg-utils")
  set(CPACK_COMPONENT_WINDOW_DESCRIPTION
      "Saves the entries of an insurance-agency directory site (window)
Kestrova harvests the entries of the chosen prefectures and categories from an
insurance-agency directory web site into an Excel workbook, whose every cell is
the site's text, or into a CSV file (CP932, CR LF). This package holds the
window, kestrova, with its user guides (F1); the command for terminals and
cron, kestrova-fetch, comes with the package of that name. Both are in
/opt/kestrova, on PATH through /usr/bin; the window keeps its settings in
~/.config/kestrova.")
endif()

include(CPack)
