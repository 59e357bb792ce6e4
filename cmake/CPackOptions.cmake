# Read by cpack once for each generator: where that package puts Kestrova. The install rules
# read KESTROVA_PACKAGE_LAYOUT (cmake/InstallDesktopEntry.cmake, cmake/Packaging.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  # Programs under /opt/kestrova; with DESTDIR staging the install rules see that real prefix
  # and can put the desktop entry and icon in /usr/share.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX "/opt/kestrova")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/opt/kestrova")
  set(ENV{KESTROVA_PACKAGE_LAYOUT} "system")
  # Each package's description starts with its own summary line (cmake/Packaging.cmake).
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # A folder that may be unpacked anywhere.
  set(ENV{KESTROVA_PACKAGE_LAYOUT} "archive")
else()
  unset(ENV{KESTROVA_PACKAGE_LAYOUT})
endif()
