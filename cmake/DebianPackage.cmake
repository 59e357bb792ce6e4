# What the .deb packages hold besides the Kestrova folder under /opt/kestrova: the links that put
# the programs on PATH, each package's copyright file and changelog, the manual page and the
# lintian overrides. Installed only in the system layout (cmake/CPackOptions.cmake), so the
# portable folder and `cmake --install` stay one self-contained folder.
#
# Two packages from one cpack run, one per install component:
#   kestrova-fetch  (component fetch)   the command alone: no Qt, no font
#   kestrova        (component window)  the window, its translations, guides and menu entry;
#                                        depends on kestrova-fetch for the command

set(kestrova_debian_source "${PROJECT_SOURCE_DIR}/cmake/debian")
set(kestrova_debian_work "${PROJECT_BINARY_DIR}/generated/debian")
file(MAKE_DIRECTORY "${kestrova_debian_work}")

# The changelog's newest entry must be this version: a .deb whose changelog lags behind its
# version tells the user nothing about what changed.
file(STRINGS "${kestrova_debian_source}/changelog" kestrova_changelog_top LIMIT_COUNT 1)
if(NOT kestrova_changelog_top MATCHES "^kestrova \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog starts with '${kestrova_changelog_top}': "
                      "add an entry for version ${PROJECT_VERSION} at its top")
endif()
# Debian wants it compressed with the most effort and no name or time stamp inside.
add_custom_command(OUTPUT "${kestrova_debian_work}/changelog.gz"
  COMMAND gzip -9n --stdout "${kestrova_debian_source}/changelog" > "${kestrova_debian_work}/changelog.gz"
  DEPENDS "${kestrova_debian_source}/changelog"
  COMMENT "Compressing the Debian changelog")
add_custom_target(kestrova_debian_changelog ALL DEPENDS "${kestrova_debian_work}/changelog.gz")

# Each package's copyright file: Kestrova's own paragraph, then the notices of what that
# package's programs link (the window's adds Qt and the font to the command's).
function(kestrova_compose_copyright package)
  set(text "")
  foreach(part IN LISTS ARGN)
    file(READ "${kestrova_debian_source}/copyright-${part}" part_text)
    string(APPEND text "${part_text}")
  endforeach()
  file(WRITE "${kestrova_debian_work}/${package}/copyright" "${text}")
endfunction()
kestrova_compose_copyright(kestrova-fetch head engine)
kestrova_compose_copyright(kestrova head engine window)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${kestrova_debian_source}/copyright-head" "${kestrova_debian_source}/copyright-engine"
  "${kestrova_debian_source}/copyright-window" "${kestrova_debian_source}/changelog")

# Install code run only when cpack makes the .deb: PROGRAM is the program in the Kestrova folder
# that /usr/bin names; FILES go to /usr/share/doc/<package> beside the copyright and changelog.
function(kestrova_install_debian_files package component program)
  install(CODE "
    if(\"\$ENV{KESTROVA_PACKAGE_LAYOUT}\" STREQUAL \"system\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/usr/bin\")
      file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/${program}\" \"\$ENV{DESTDIR}/usr/bin/${program}\"
           SYMBOLIC)
      file(INSTALL DESTINATION \"/usr/share/doc/${package}\" TYPE FILE
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
           FILES \"${kestrova_debian_work}/${package}/copyright\"
                 \"${kestrova_debian_work}/changelog.gz\")
      file(INSTALL DESTINATION \"/usr/share/lintian/overrides\" TYPE FILE
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
           FILES \"${kestrova_debian_source}/${package}.lintian-overrides\"
           RENAME \"${package}\")
    endif()" COMPONENT ${component})
endfunction()
kestrova_install_debian_files(kestrova-fetch fetch kestrova-fetch)
if(KESTROVA_BUILD_GUI)
  kestrova_install_debian_files(kestrova window kestrova)
endif()

# The programs' manual pages (cli/CMakeLists.txt, app/CMakeLists.txt), compressed as Debian wants.
function(kestrova_install_manual_page page component)
  install(CODE "
    if(\"\$ENV{KESTROVA_PACKAGE_LAYOUT}\" STREQUAL \"system\")
      file(INSTALL DESTINATION \"/usr/share/man/man1\" TYPE FILE
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
           FILES \"${page}\")
    endif()" COMPONENT ${component})
endfunction()
if(KESTROVA_FETCH_MANUAL)
  kestrova_install_manual_page(${KESTROVA_FETCH_MANUAL} fetch)
endif()
if(KESTROVA_WINDOW_MANUAL)
  kestrova_install_manual_page(${KESTROVA_WINDOW_MANUAL} window)
endif()
