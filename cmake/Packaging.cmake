# `cmake --install` lays out one self-contained Kestrova folder; CPack packs it as a .tar.gz.
#
#   <prefix>/kestrova, kestrova-fetch        the programs; the window keeps tvr.ini and tmp.dat
#                                            beside itself, so the folder must stay writable
#   <prefix>/translations/qtbase_ja.qm       Qt's own Japanese texts for the standard dialogs
#   <prefix>/share/applications, share/icons the desktop entry and icon the dock needs
#
# Each program's install() rule lives in its area's CMakeLists; the simulated site is left out.
# On Windows (the MinGW cross build) the package is a .zip of kestrova-fetch.exe with a short
# readme in Japanese and in English (UTF-8 with a byte-order mark, CR LF: Notepad reads both).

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
endif()

set(CPACK_PACKAGE_NAME "kestrova")
set(CPACK_PACKAGE_VENDOR "Kestrova")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Saves the public entries of an insurance-agency directory site as a CP932 CSV file")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/windows/README-ja.txt
                ${PROJECT_SOURCE_DIR}/docs/windows/README-en.txt DESTINATION .)
  set(CPACK_GENERATOR "ZIP")
else()
  set(CPACK_GENERATOR "TGZ")
endif()
set(CPACK_SOURCE_GENERATOR "")
# The archive unpacks into one folder, kestrova-<version>-<system>/, which is the program folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
include(CPack)
