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
  foreach(suite core_tests gateway_tests)
    add_test(NAME windows_${suite} COMMAND ${wine_run} ${WINDOWS_BUILD}/bin/${suite}.exe)
    set_tests_properties(windows_${suite} PROPERTIES FIXTURES_REQUIRED wine)
    limit_test_time(windows_${suite} slow)
  endforeach()
  foreach(plugin tarvex mollun)
    add_test(NAME windows_${plugin}_imports
             COMMAND ${CMAKE_SOURCE_DIR}/tests/check-imports ${MINGW_OBJDUMP}
                     ${WINDOWS_BUILD}/bin/${plugin}.mexw64 ${plugin})
  endforeach()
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
