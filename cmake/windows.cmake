# The Windows build: the same project cross-compiled with mingw-w64 into
# build/windows, packed as its release ZIP, and its suites run under Wine
# (which a build without tests, such as the release's, does not need).
find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(NOT MINGW_CXX OR NOT MINGW_OBJDUMP)
  skip_part("the Windows build and its tests under Wine" "install g++-mingw-w64-x86-64")
  return()
endif()
if(BUILD_TESTING AND NOT WINE)
  skip_part("the Windows build and its tests under Wine" "install wine and wine64")
  return()
endif()
if(BUILD_TESTING AND NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  # The cross build compiles GoogleTest from Debian's sources.
  skip_part("the Windows build and its tests under Wine" "install googletest")
  return()
endif()

include(cmake/sub-build.cmake)
include(cmake/self-check.cmake)
set(WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
add_sub_build(windows
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DSELF_CHECK_BITS=${SELF_CHECK_BITS}
             -DBUILD_TESTING=${BUILD_TESTING})
# Its ZIP ships the self-check's bits that this build writes.
if(TARGET self_check_bits)
  add_dependencies(windows self_check_bits)
endif()

if(BUILD_TESTING)
  set(wine_run ${CMAKE_SOURCE_DIR}/cmake/wine-run ${WINE} ${CMAKE_BINARY_DIR}/wine-prefix)
  add_test(NAME windows_wine_prefix COMMAND ${wine_run} wineboot --init)
  set_tests_properties(windows_wine_prefix PROPERTIES FIXTURES_SETUP wine)
  # The core suite runs its differential tests on every path set the
  # processor runs, as on Linux; the path sets must be the Linux build's.
  foreach(suite core_tests gateway_tests threads_test fuzz_findings_test)
    add_test(NAME windows_${suite} COMMAND ${wine_run} ${WINDOWS_BUILD}/bin/${suite}.exe)
    set_tests_properties(windows_${suite} PROPERTIES FIXTURES_REQUIRED wine)
    limit_test_time(windows_${suite} slow)
  endforeach()
  add_test(NAME windows_path_sets_as_linux
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-same-path-sets $<TARGET_FILE:core_tests>
                   ${wine_run} ${WINDOWS_BUILD}/bin/core_tests.exe)
  set_tests_properties(windows_path_sets_as_linux PROPERTIES FIXTURES_REQUIRED wine)
  foreach(plugin tarvex mollun)
    add_test(NAME windows_${plugin}_imports
             COMMAND ${CMAKE_SOURCE_DIR}/tests/check-imports ${MINGW_OBJDUMP}
                     ${WINDOWS_BUILD}/bin/${plugin}.mexw64 ${plugin})
  endforeach()
  # No aligned 32-byte move addresses the 16-byte aligned Windows stack, in
  # the cores, the plug-ins or the core suite; the check itself must find
  # the two such moves of a fixture assembled as it is, and none once the
  # assembler option of cmake/mingw-w64.cmake has made them unaligned.
  add_test(NAME windows_no_aligned_stack_moves
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-stack-moves ${MINGW_OBJDUMP}
                   ${WINDOWS_BUILD}/lib/libisotonic_core.a ${WINDOWS_BUILD}/bin/mollun.mexw64
                   ${WINDOWS_BUILD}/bin/core_tests.exe --without-avx2
                   ${WINDOWS_BUILD}/lib/libsimplex_core.a ${WINDOWS_BUILD}/bin/tarvex.mexw64
                   ${WINDOWS_BUILD}/bin/gateway_tests.exe)
  set(fixture ${CMAKE_SOURCE_DIR}/tests/data/aligned_stack_moves.s)
  set(fixture_objects ${CMAKE_BINARY_DIR}/stack_moves/aligned.obj
                      ${CMAKE_BINARY_DIR}/stack_moves/unaligned.obj)
  add_custom_command(OUTPUT ${fixture_objects}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/stack_moves
    COMMAND ${MINGW_CXX} -c ${fixture} -o ${CMAKE_BINARY_DIR}/stack_moves/aligned.obj
    COMMAND ${MINGW_CXX} -c -Wa,-muse-unaligned-vector-move ${fixture}
            -o ${CMAKE_BINARY_DIR}/stack_moves/unaligned.obj
    DEPENDS ${fixture})
  add_custom_target(stack_moves_fixture ALL DEPENDS ${fixture_objects})
  add_test(NAME windows_stack_moves_check_finds_aligned
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-stack-moves ${MINGW_OBJDUMP}
                   ${CMAKE_BINARY_DIR}/stack_moves/aligned.obj)
  set_tests_properties(windows_stack_moves_check_finds_aligned PROPERTIES
                       PASS_REGULAR_EXPRESSION "aligned.obj: 2 aligned 32-byte moves address the stack")
  add_test(NAME windows_stack_moves_check_passes_unaligned
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-stack-moves ${MINGW_OBJDUMP}
                   ${CMAKE_BINARY_DIR}/stack_moves/unaligned.obj)
  # The shared cases under Wine, which sees the Linux file system as drive Z:.
  shared_cases_results(windows results)
  add_test(NAME shared_cases_windows
           COMMAND ${wine_run} ${WINDOWS_BUILD}/bin/gateway_tests.exe --gtest_filter=SharedCases.*)
  set_tests_properties(shared_cases_windows PROPERTIES FIXTURES_REQUIRED wine
                       FIXTURES_SETUP shared_cases_windows ENVIRONMENT SHARED_CASES_OUTPUT=Z:${results})
  limit_test_time(shared_cases_windows slow)
  add_test(NAME windows_release_package
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-package ${WINDOWS_BUILD}/package
                   ${PROJECT_VERSION} win64 ${WINDOWS_BUILD}/bin .mexw64 ${SELF_CHECK_BITS})
endif()
