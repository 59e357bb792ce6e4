# The Windows build's Qt test programs all go to one folder, qt-tests/, laid out as a Kestrova
# folder is (Qt's DLLs and their runtime beside the programs, platforms/ and styles/ below), plus
# what only tests need: the offscreen platform and a Japanese font in lib/fonts/, the one place
# Qt's offscreen platform on Windows looks for fonts. Tests run them under Wine from there.
#
#   kestrova_windows_qt_test(target...)
set(KESTROVA_QT_TEST_DIR ${CMAKE_BINARY_DIR}/qt-tests)
find_file(KESTROVA_TEST_FONT ipagp.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KESTROVA_TEST_FONT)
  message(FATAL_ERROR "The Windows Qt tests need the IPA P Gothic font (fonts-ipafont-gothic)")
endif()

find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
set(kestrova_qt_test_dlls
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
  $<TARGET_FILE:Qt6::Test> ${KESTROVA_WINDOWS_RUNTIME_DLLS})
set(kestrova_qt_test_stamp ${KESTROVA_QT_TEST_DIR}/.deployed)
add_custom_command(OUTPUT ${kestrova_qt_test_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory
          ${KESTROVA_QT_TEST_DIR}/platforms ${KESTROVA_QT_TEST_DIR}/styles
          ${KESTROVA_QT_TEST_DIR}/lib/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kestrova_qt_test_dlls} ${KESTROVA_QT_TEST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>
          $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> ${KESTROVA_QT_TEST_DIR}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> ${KESTROVA_QT_TEST_DIR}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KESTROVA_TEST_FONT} ${KESTROVA_QT_TEST_DIR}/lib/fonts
  COMMAND ${CMAKE_COMMAND} -E touch ${kestrova_qt_test_stamp}
  DEPENDS ${kestrova_qt_test_dlls} ${KESTROVA_TEST_FONT}
  VERBATIM)
add_custom_target(kestrova_qt_test_folder DEPENDS ${kestrova_qt_test_stamp})

function(kestrova_windows_qt_test)
  kestrova_shares_qt_runtime(${ARGN})
  set_target_properties(${ARGN} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KESTROVA_QT_TEST_DIR})
  foreach(target IN LISTS ARGN)
    add_dependencies(${target} kestrova_qt_test_folder)
  endforeach()
endfunction()
