# Run at install time (cmake --install and CPack): installs the desktop entry with Exec= naming the
# installed kestrova by its absolute path, and the icon. Docks find the taskbar progress's owner by
# this entry's file name, kestrova.desktop.
#
# Set by the install rule: KESTROVA_DESKTOP_TEMPLATE, KESTROVA_DESKTOP_ICON (source files) and
# KESTROVA_DESKTOP_WORK (a scratch folder in the build tree). The layout comes from the
# environment variable KESTROVA_PACKAGE_LAYOUT, which only CPack's per-generator options set:
#   (unset)   a folder at <prefix>: entry and icon under <prefix>/share, Exec=<prefix>/kestrova and
#             the icon by its path, so a copy of the entry in ~/.local/share/applications works
#   system    a package whose files live at <prefix> (/opt/kestrova): entry and icon in the
#             system's /usr/share, Exec=<prefix>/kestrova, the icon by its theme name
#   archive   a folder whose place is only known once unpacked: Exec=kestrova; add-to-menu in the
#             folder writes the user's own entry with the folder's path

# One argument of an Exec line for a path: quoted when it holds a reserved character, with the
# quoting escapes first and the general string escapes (a doubled backslash) after them.
function(kestrova_exec_argument path out_var)
  if(path MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break: ${path}")
  endif()
  string(REPLACE "%" "%%" argument "${path}")
  if(argument MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" argument "${argument}")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  set(${out_var} "${argument}" PARENT_SCOPE)
endfunction()

# A string value: a backslash is the only character of a path that needs an escape.
function(kestrova_string_value text out_var)
  if(text MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot name a path that holds a line break: ${text}")
  endif()
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(kestrova_layout "$ENV{KESTROVA_PACKAGE_LAYOUT}")
set(kestrova_icon_subdir "icons/hicolor/scalable/apps")
if(kestrova_layout STREQUAL "system")
  set(kestrova_share "/usr/share")
  kestrova_exec_argument("${CMAKE_INSTALL_PREFIX}/kestrova" kestrova_exec)
  set(kestrova_icon "kestrova")
elseif(kestrova_layout STREQUAL "archive")
  set(kestrova_share "${CMAKE_INSTALL_PREFIX}/share")
  set(kestrova_exec "kestrova")
  set(kestrova_icon "kestrova")
elseif(kestrova_layout STREQUAL "")
  set(kestrova_share "${CMAKE_INSTALL_PREFIX}/share")
  kestrova_exec_argument("${CMAKE_INSTALL_PREFIX}/kestrova" kestrova_exec)
  kestrova_string_value("${kestrova_share}/${kestrova_icon_subdir}/kestrova.svg" kestrova_icon)
else()
  message(FATAL_ERROR "KESTROVA_PACKAGE_LAYOUT: unknown layout '${kestrova_layout}'")
endif()

file(READ "${KESTROVA_DESKTOP_TEMPLATE}" kestrova_entry)
# Literal replacements: a path's characters must not act as regex replacement escapes.
string(REGEX REPLACE "\nExec=[^\n]*\n" "\n@KESTROVA_EXEC_LINE@\n" kestrova_entry "${kestrova_entry}")
string(REGEX REPLACE "\nIcon=[^\n]*\n" "\n@KESTROVA_ICON_LINE@\n" kestrova_entry "${kestrova_entry}")
string(REPLACE "@KESTROVA_EXEC_LINE@" "Exec=${kestrova_exec}" kestrova_entry "${kestrova_entry}")
string(REPLACE "@KESTROVA_ICON_LINE@" "Icon=${kestrova_icon}" kestrova_entry "${kestrova_entry}")
file(WRITE "${KESTROVA_DESKTOP_WORK}/kestrova.desktop" "${kestrova_entry}")

# file(INSTALL) puts DESTDIR in front, logs each file and records it in the install manifest.
file(INSTALL DESTINATION "${kestrova_share}/applications" TYPE FILE
     FILES "${KESTROVA_DESKTOP_WORK}/kestrova.desktop")
file(INSTALL DESTINATION "${kestrova_share}/${kestrova_icon_subdir}" TYPE FILE
     FILES "${KESTROVA_DESKTOP_ICON}")
