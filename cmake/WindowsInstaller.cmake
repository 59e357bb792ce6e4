# cmake -DBUILD_DIR=build/windows -DMAKENSIS=makensis -DSCRIPT=cmake/windows/installer.nsi
#       -DVERSION=0.1.0 -DICON=app/windows/kestrova.ico -DOUTFILE=.../kestrova-0.1.0-setup.exe
#       -P WindowsInstaller.cmake
#
# The Windows setup program from the same files as the .zip: the build's install, stripped as
# CPack strips it, into a staging folder; an include file that deletes exactly those files for
# the uninstaller (a file the user put in the folder, tvr.ini among them, is never touched); then
# makensis.
foreach(name BUILD_DIR MAKENSIS SCRIPT VERSION ICON OUTFILE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "WindowsInstaller.cmake: ${name} is not set")
  endif()
endforeach()

set(work "${BUILD_DIR}/installer")
set(stage "${work}/Kestrova")
file(REMOVE_RECURSE "${work}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}" --strip
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing ${BUILD_DIR} into ${stage} failed: ${status}")
endif()

file(GLOB_RECURSE files RELATIVE "${stage}" "${stage}/*")
list(SORT files)
set(lines "")
set(folders "")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" windows_path "${file}")
  string(APPEND lines "  Delete \"$INSTDIR\\${windows_path}\"\n")
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# Deepest folders first; each goes only when it is empty.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_path "${folder}")
  string(APPEND lines "  RMDir \"$INSTDIR\\${windows_path}\"\n")
endforeach()
file(WRITE "${work}/files.nsh" "${lines}")

get_filename_component(out_dir "${OUTFILE}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(
  COMMAND "${MAKENSIS}" -INPUTCHARSET UTF8 -V2 "-DSOURCE=${stage}" "-DFILES=${work}/files.nsh"
          "-DVERSION=${VERSION}" "-DOUTFILE=${OUTFILE}" "-DICON=${ICON}" "${SCRIPT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed on ${SCRIPT}: ${status}")
endif()
message(STATUS "Made ${OUTFILE}")
