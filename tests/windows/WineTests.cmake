# The `windows` label: this tree cross-built for Windows (into windows/ beside this build), its
# test programs run under Wine, and the Windows build's download run under Wine against the
# simulated site on loopback. All Wine runs share one prefix in this build, made once by a
# set-up test, with no display and Wine's debug output off.
find_program(KESTROVA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(KESTROVA_WINE_PROGRAM wine)
set(kestrova_windows_default OFF)
if(KESTROVA_MINGW_CXX AND KESTROVA_WINE_PROGRAM AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(kestrova_windows_default ON)
endif()
option(KESTROVA_WINDOWS_TESTS
  "Cross-build for Windows (MinGW-w64) and run the Windows tests under Wine"
  ${kestrova_windows_default})
if(NOT KESTROVA_WINDOWS_TESTS)
  message(STATUS "Windows tests off: they need g++-mingw-w64-x86-64-posix, wine and libgtest-dev")
  return()
endif()

# Qt for Windows, which the window's Windows tests need: built by tools/windows-deps, not here.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsDeps.cmake)
if(KESTROVA_WINDOWS_QT_DIR)
  message(STATUS "Windows window tests: Qt for Windows in ${KESTROVA_WINDOWS_QT_DIR}")
else()
  message(STATUS "Windows window tests skipped: Qt for Windows is missing (tools/windows-deps builds it)")
endif()

# The cross tree is configured and built by a set-up test, so that only runs of this label pay
# for it (a plain build of the test tree, or `tools/test -L common`, does not).
set(kestrova_windows_dir ${CMAKE_BINARY_DIR}/windows)
set(kestrova_windows_configure
  ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${kestrova_windows_dir} -G ${CMAKE_GENERATOR}
  -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake
  -DCMAKE_BUILD_TYPE=Release
  -DKESTROVA_BUILD_GUI=ON
  -DKESTROVA_BUILD_BENCH=OFF
  -DKESTROVA_WERROR=${KESTROVA_WERROR}
  -DKESTROVA_SITE_HOST=${KESTROVA_SITE_HOST}
  -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
cmake_host_system_information(RESULT kestrova_cores QUERY NUMBER_OF_LOGICAL_CORES)
add_test(NAME windows_build
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/build_cross_tree.sh ${kestrova_windows_dir} ${kestrova_cores}
          ${kestrova_windows_configure})
set_tests_properties(windows_build PROPERTIES
  LABELS windows TIMEOUT 1800 FIXTURES_SETUP windows_programs)

set(kestrova_wine_env
  WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
  WINEDEBUG=-all
  DISPLAY=
  WINEDLLOVERRIDES=mscoree,mshtml=)

add_test(NAME windows_wine_prefix
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine_prefix.sh ${KESTROVA_WINE_PROGRAM})
set_tests_properties(windows_wine_prefix PROPERTIES
  LABELS windows FIXTURES_SETUP wine_prefix TIMEOUT 300 ENVIRONMENT "${kestrova_wine_env}")

find_program(KESTROVA_WINESERVER wineserver)
add_test(NAME windows_wine_server_stop COMMAND sh -c "\"$0\" -k || true" ${KESTROVA_WINESERVER})
set_tests_properties(windows_wine_server_stop PROPERTIES
  LABELS windows FIXTURES_CLEANUP wine_prefix ENVIRONMENT "${kestrova_wine_env}")

# The Windows builds of the engine's and the settings' unit tests and of the Windows seams' tests.
foreach(program tests/common/test_common tests/site/test_site tests/output/test_output tests/run/test_run
                tests/settings/test_settings tests/windows/test_windows_seams)
  get_filename_component(name ${program} NAME)
  add_test(NAME windows_${name}
    COMMAND ${KESTROVA_WINE_PROGRAM} ${kestrova_windows_dir}/${program}.exe)
  set_tests_properties(windows_${name} PROPERTIES
    LABELS windows FIXTURES_REQUIRED "wine_prefix;windows_programs" TIMEOUT 180 ENVIRONMENT "${kestrova_wine_env}")
endforeach()

# The Windows build's download under Wine runs the download contract, the Linux build's table.
add_executable(test_windows_download download_under_wine_test.cpp)
target_link_libraries(test_windows_download PRIVATE
  kestrova_options kestrova_download_contract GTest::gtest GTest::gtest_main)
target_compile_definitions(test_windows_download PRIVATE
  KESTROVA_WINE="${KESTROVA_WINE_PROGRAM}"
  KESTROVA_DOWNLOAD_PROBE="${kestrova_windows_dir}/tests/windows/download_probe.exe")
add_test(NAME windows_download COMMAND test_windows_download)
set_tests_properties(windows_download PROPERTIES
  LABELS windows FIXTURES_REQUIRED "wine_prefix;windows_programs" TIMEOUT 300
  ENVIRONMENT "${kestrova_wine_env};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")

# kestrova-fetch.exe under Wine against the simulated site, side by side with the Linux command.
add_executable(test_windows_fetch fetch_exe_test.cpp)
target_link_libraries(test_windows_fetch PRIVATE
  kestrova_options kestrova_test_support kestrova_testsite GTest::gtest GTest::gtest_main)
target_compile_definitions(test_windows_fetch PRIVATE
  KESTROVA_WINE="${KESTROVA_WINE_PROGRAM}"
  KESTROVA_FETCH_BIN="$<TARGET_FILE:kestrova-fetch>"
  KESTROVA_FETCH_EXE="${kestrova_windows_dir}/cli/kestrova-fetch.exe"
  KESTROVA_CONSOLE_EVENT_RUN="${kestrova_windows_dir}/tests/windows/console_event_run.exe")
add_dependencies(test_windows_fetch kestrova-fetch)
add_test(NAME windows_fetch COMMAND test_windows_fetch)
set_tests_properties(windows_fetch PROPERTIES
  LABELS windows FIXTURES_REQUIRED "wine_prefix;windows_programs" TIMEOUT 300
  ENVIRONMENT "${kestrova_wine_env};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")

# The Windows .zip: kestrova-fetch.exe, its two readmes and the HTML guides, and with Qt for Windows
# the window with what it needs; nothing else.
set(kestrova_package_lists ${CMAKE_CURRENT_SOURCE_DIR}/package_files.txt)
if(KESTROVA_WINDOWS_QT_DIR)
  list(APPEND kestrova_package_lists ${CMAKE_CURRENT_SOURCE_DIR}/package_window_files.txt)
endif()
add_test(NAME windows_package
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_contents.sh ${kestrova_windows_dir}
          ${kestrova_package_lists})
set_tests_properties(windows_package PROPERTIES
  LABELS windows TIMEOUT 120 FIXTURES_REQUIRED windows_programs FIXTURES_SETUP windows_zip)
kestrova_label_needs(windows test_windows_download test_windows_fetch kestrova-fetch)

# The window under Wine, when Qt for Windows is in the cache: its test programs on the offscreen
# platform (their runs reach sites that site_service serves on this side).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(site_service site_service.cpp)
target_link_libraries(site_service PRIVATE
  kestrova_options kestrova_test_support kestrova_testsite PkgConfig::CPP_HTTPLIB)
kestrova_label_needs(windows site_service)
if(NOT KESTROVA_WINDOWS_QT_DIR)
  add_test(NAME windows_window
    COMMAND sh -c "echo 'Windows window tests skipped: Qt for Windows is missing; tools/windows-deps builds it (once, into ~/.cache/kestrova).'; exit 77")
  set_tests_properties(windows_window PROPERTIES LABELS windows SKIP_RETURN_CODE 77)
  return()
endif()
set(kestrova_qt_tests ${kestrova_windows_dir}/qt-tests)
set(kestrova_window_env ${kestrova_wine_env} QT_QPA_PLATFORM=offscreen
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
add_test(NAME windows_window COMMAND ${KESTROVA_WINE_PROGRAM} ${kestrova_qt_tests}/test_window.exe)

add_test(NAME windows_window_run
  COMMAND site_service ${KESTROVA_WINE_PROGRAM} ${kestrova_qt_tests}/test_window_run.exe)
# The window at 125 % and 150 % (the scale set before Qt starts, one run each).
foreach(scale 1.25 1.5)
  add_test(NAME windows_window_scale_${scale}
    COMMAND ${KESTROVA_WINE_PROGRAM} ${kestrova_qt_tests}/test_window_scale.exe)
  set_tests_properties(windows_window_scale_${scale} PROPERTIES
    LABELS windows FIXTURES_REQUIRED "wine_prefix;windows_programs" TIMEOUT 300
    ENVIRONMENT "${kestrova_window_env};QT_SCALE_FACTOR=${scale}")
endforeach()
# kestrova.exe itself, installed: --version and the single instance.
add_executable(test_windows_window_exe window_exe_test.cpp)
target_link_libraries(test_windows_window_exe PRIVATE
  kestrova_options kestrova_test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(test_windows_window_exe PRIVATE
  KESTROVA_WINE="${KESTROVA_WINE_PROGRAM}"
  KESTROVA_CMAKE="${CMAKE_COMMAND}"
  KESTROVA_WINDOWS_BUILD="${kestrova_windows_dir}"
  KESTROVA_OFFSCREEN_PLUGIN="${KESTROVA_WINDOWS_QT_DIR}/plugins/platforms/qoffscreen.dll")
add_test(NAME windows_window_exe COMMAND test_windows_window_exe)
kestrova_label_needs(windows test_windows_window_exe)
set_tests_properties(windows_window windows_window_run windows_window_exe PROPERTIES
  LABELS windows FIXTURES_REQUIRED "wine_prefix;windows_programs" TIMEOUT 600
  ENVIRONMENT "${kestrova_window_env}")

# The real window under Wine on Xvfb, in a Wine prefix of its own whose desktop is on that display
# (one test at a time): the unpacked .zip's kestrova.exe starts with every DLL it ships, and a
# user's runs through the window, driven with real X input.
set(kestrova_display_prefix ${CMAKE_BINARY_DIR}/wineprefix-display)
# The taskbar's backend needs a shown window, so a display.
add_test(NAME windows_taskbar
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/on_xvfb.sh ${kestrova_display_prefix}
          ${KESTROVA_WINE_PROGRAM} ${kestrova_windows_dir}/tests/windows/test_taskbar_win.exe)
set_tests_properties(windows_taskbar PROPERTIES
  LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED windows_programs
  RESOURCE_LOCK wine_display ENVIRONMENT "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
add_test(NAME windows_package_start
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_start.sh ${kestrova_windows_dir} ${kestrova_display_prefix})
set_tests_properties(windows_package_start PROPERTIES
  LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED windows_zip
  RESOURCE_LOCK wine_display)
add_test(NAME windows_window_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_wine_e2e.sh
          --windows-build ${kestrova_windows_dir}
          --site $<TARGET_FILE:kestrova-demo-site>
          --expected $<TARGET_FILE:e2e_expected_csv>
          --wine-prefix ${kestrova_display_prefix})
set_tests_properties(windows_window_e2e PROPERTIES
  LABELS windows TIMEOUT 600 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED windows_programs
  RESOURCE_LOCK wine_display)
kestrova_label_needs(windows kestrova-demo-site e2e_expected_csv)
# The setup program made with nsis, under Wine in a prefix of its own: a silent install, the Start
# menu entry's kestrova.exe harvesting through real X input, the Uninstall key, an update refused
# while the window runs and then kept tvr.ini and the journals, a silent uninstall.
find_program(KESTROVA_MAKENSIS_FOR_TESTS makensis)
if(KESTROVA_MAKENSIS_FOR_TESTS)
  add_test(NAME windows_installer
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/installer_wine.sh
            --windows-build ${kestrova_windows_dir}
            --site $<TARGET_FILE:kestrova-demo-site>
            --expected $<TARGET_FILE:e2e_expected_csv>
            --wine-prefix ${CMAKE_BINARY_DIR}/wineprefix-installer)
  set_tests_properties(windows_installer PROPERTIES
    LABELS windows TIMEOUT 600 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED windows_programs
    RESOURCE_LOCK wine_display)
else()
  add_test(NAME windows_installer
    COMMAND sh -c "echo 'Windows setup program not tried: makensis (Debian package nsis) is missing.'; exit 77")
  set_tests_properties(windows_installer PROPERTIES LABELS windows SKIP_RETURN_CODE 77)
endif()
