# One INTERFACE target carries the warnings, definitions and sanitizer flags of every target.
# Libraries link it PUBLIC where their headers rely on its definitions or the configured header.
add_library(kestrova_options INTERFACE)
if(MSVC)
  target_compile_options(kestrova_options INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
  if(KESTROVA_WERROR)
    target_compile_options(kestrova_options INTERFACE /WX)
  endif()
else()
  # GCC and Clang; MinGW builds with GCC and takes the same flags.
  target_compile_options(kestrova_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
  if(KESTROVA_WERROR)
    target_compile_options(kestrova_options INTERFACE -Werror)
  endif()
endif()

# Every byte/text boundary in Qt code names its encoding.
target_compile_definitions(kestrova_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS)
# The configured header (kestrova_config.h): site host, default pause, version.
target_include_directories(kestrova_options INTERFACE ${PROJECT_BINARY_DIR}/generated)
# Windows: the wide-character API throughout, and nothing older than Windows 10 assumed.
if(WIN32)
  target_compile_definitions(kestrova_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()
# MinGW: a program without Qt links the C and C++ runtimes statically, so its .exe runs alone.
# A program that links Qt's DLLs shares their runtime DLLs instead: a second, static C++ runtime
# would have its own heap and its own exceptions. kestrova_shares_qt_runtime() marks those.
if(MINGW)
  target_link_options(kestrova_options INTERFACE
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KESTROVA_SHARED_RUNTIME>>>:-static;-static-libgcc;-static-libstdc++>")
endif()
function(kestrova_shares_qt_runtime)
  set_target_properties(${ARGN} PROPERTIES KESTROVA_SHARED_RUNTIME ON)
endfunction()

# A platform seam is a header with two halves, NAME_posix.cpp and NAME_win.cpp; the target
# gets this platform's half of each seam named.
function(kestrova_platform_halves target)
  if(WIN32)
    list(TRANSFORM ARGN APPEND _win.cpp OUTPUT_VARIABLE halves)
  else()
    list(TRANSFORM ARGN APPEND _posix.cpp OUTPUT_VARIABLE halves)
  endif()
  target_sources(${target} PRIVATE ${halves})
endfunction()
# GCC 12 reports impossible std::string copies with -Wrestrict when optimising (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kestrova_options INTERFACE -Wno-restrict)
endif()
if(KESTROVA_SANITIZE AND MSVC)
  target_compile_options(kestrova_options INTERFACE /fsanitize=address)
elseif(KESTROVA_SANITIZE AND WIN32)
  message(STATUS "KESTROVA_SANITIZE is ignored for Windows builds (MinGW has no ASan/UBSan runtime)")
elseif(KESTROVA_SANITIZE)
  set(kestrova_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(kestrova_options INTERFACE ${kestrova_san_flags})
  target_link_options(kestrova_options INTERFACE ${kestrova_san_flags})
endif()

if(KESTROVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTROVA_FUZZ needs clang (use the fuzz preset)")
  endif()
  # Every library gets libFuzzer's coverage hooks; only the fuzz targets link its main.
  target_compile_options(kestrova_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# kestrova_add_gtest(NAME LABEL area SOURCES ... LIBS ... [ENV ...])
# Registers each GoogleTest case as its own CTest test, labelled by area.
include(GoogleTest)
function(kestrova_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kestrova_options kestrova_test_support GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Under Wine (cross builds) the first listing may also make the Wine prefix: give it time.
  set(discovery_timeout 5)
  if(CMAKE_CROSSCOMPILING)
    set(discovery_timeout 120)
  endif()
  kestrova_label_needs("${ARG_LABEL}" ${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "${ARG_ENV};QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# kestrova_label_needs(LABELS target...)
# Records what the tests of each label need built, so that `tools/test -L label` builds only
# that: tests/CMakeLists.txt makes one target tests_<label> per label from these records.
function(kestrova_label_needs labels)
  foreach(label IN LISTS labels)
    set_property(GLOBAL APPEND PROPERTY KESTROVA_TEST_LABELS ${label})
    set_property(GLOBAL APPEND PROPERTY KESTROVA_LABEL_TARGETS_${label} ${ARGN})
  endforeach()
endfunction()

# One target per label, tests_<label>, building the programs that label's tests run.
function(kestrova_add_label_targets)
  get_property(labels GLOBAL PROPERTY KESTROVA_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    get_property(targets GLOBAL PROPERTY KESTROVA_LABEL_TARGETS_${label})
    list(REMOVE_DUPLICATES targets)
    add_custom_target(tests_${label})
    if(targets)
      add_dependencies(tests_${label} ${targets})
    endif()
  endforeach()
endfunction()
