# The native suites on other processors and with another compiler:
#  - the baseline processor: this build's suites under qemu-x86_64 emulating
#    a processor without AVX2 (and one with AVX but not AVX2, for the
#    dispatch), so that an instruction beyond what the processor offers, in
#    any path the dispatch takes, kills the run;
#  - clang: the project built with clang++ into build/clang;
#  - 64-bit ARM: the project cross-built with GCC into build/aarch64 and run
#    under qemu-aarch64, whose cores must hold no fused multiply-add.
# The clang and ARM builds are sub-builds like the Windows one; their runs of
# the shared cases join the comparison, bit for bit, NaNs included.
find_program(QEMU_X86_64 qemu-x86_64)
find_program(QEMU_AARCH64 qemu-aarch64)
find_program(CLANG_CXX clang++)
find_program(AARCH64_CXX aarch64-linux-gnu-g++)
find_program(AARCH64_OBJDUMP aarch64-linux-gnu-objdump)
set(AARCH64_ROOT /usr/aarch64-linux-gnu)

# The baseline processor. qemu's x86 keeps the NaN of larger payload where
# the hardware keeps the first operand's, so NaN payloads go uncompared here
# (TEST_NAN_PAYLOADS, see tests/support.h); every other bit is compared, and
# the hardware's NaNs are compared by every other leg.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  skip_part("the baseline-processor leg" "it emulates x86-64 processors")
elseif(NOT QEMU_X86_64)
  skip_part("the baseline-processor leg" "install qemu-user")
else()
  foreach(suite core_tests gateway_tests)
    add_test(NAME baseline_${suite} COMMAND ${QEMU_X86_64} -cpu Westmere $<TARGET_FILE:${suite}>)
    set_property(TEST baseline_${suite} APPEND PROPERTY ENVIRONMENT TEST_NAN_PAYLOADS=unchecked)
    limit_test_time(baseline_${suite} slow)
  endforeach()
  # AVX without AVX2: a dispatch that asks for the wrong feature says yes here
  # (the dense passes and the sums in binades both ask).
  add_test(NAME baseline_avx_dispatch
           COMMAND ${QEMU_X86_64} -cpu SandyBridge $<TARGET_FILE:core_tests> --gtest_filter=DensePass.*:BinadeSums.*)
  set_property(TEST baseline_avx_dispatch APPEND PROPERTY ENVIRONMENT TEST_NAN_PAYLOADS=unchecked)
  limit_test_time(baseline_avx_dispatch slow)
endif()

# Sub-build `name` of this project into build/<name>, configured with the
# arguments that follow; it builds the plug-ins and the core and gateway
# suites, in the main build's make when that is make (sharing its jobs).
include(cmake/sub-build.cmake)
function(add_linux_build name)
  set(suites core_tests gateway_tests tarvex mollun)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build_suites $(MAKE) ${suites})
  else()
    set(build_suites ${CMAKE_COMMAND} --build . --target ${suites})
  endif()
  add_sub_build(${name}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_WINDOWS=OFF -DBUILD_OCTAVE=OFF
               -DBUILD_LINUX_LEGS=OFF ${ARGN}
    BUILD_COMMAND ${build_suites})
endfunction()

# Sub-build `name`'s run of the shared cases, which joins the comparison,
# run by the command that follows (an emulator, or nothing).
function(add_shared_cases_run name)
  shared_cases_results(${name} results)
  add_test(NAME shared_cases_${name}
           COMMAND ${ARGN} ${CMAKE_BINARY_DIR}/${name}/bin/gateway_tests --gtest_filter=SharedCases.*)
  set_tests_properties(shared_cases_${name} PROPERTIES FIXTURES_SETUP shared_cases_${name}
                       ENVIRONMENT SHARED_CASES_OUTPUT=${results})
  limit_test_time(shared_cases_${name} slow)
endfunction()

# The core and gateway suites of sub-build `name` and its run of the shared
# cases, likewise.
function(add_linux_build_tests name)
  foreach(suite core_tests gateway_tests)
    add_test(NAME ${name}_${suite} COMMAND ${ARGN} ${CMAKE_BINARY_DIR}/${name}/bin/${suite})
    limit_test_time(${name}_${suite} slow)
  endforeach()
  add_shared_cases_run(${name} ${ARGN})
endfunction()

# The cores as users build them, with the flags of mkoctfile and mex (-g
# -O2, and the project's -ffp-contract=off), at which the compilers unroll
# and vectorise less than in the Release build: the core suite, which forces
# every path against the straightforward form, runs there too.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(build_core_suite $(MAKE) core_tests)
else()
  set(build_core_suite ${CMAKE_COMMAND} --build . --target core_tests)
endif()
add_sub_build(users_flags
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-g -O2" -DBUILD_WINDOWS=OFF
             -DBUILD_OCTAVE=OFF -DBUILD_LINUX_LEGS=OFF
  BUILD_COMMAND ${build_core_suite})
add_test(NAME users_flags_core_tests COMMAND ${CMAKE_BINARY_DIR}/users_flags/bin/core_tests)
limit_test_time(users_flags_core_tests native)

if(NOT CLANG_CXX)
  skip_part("the clang build and its tests" "install clang")
else()
  add_linux_build(clang -DCMAKE_CXX_COMPILER=${CLANG_CXX})
  add_linux_build_tests(clang)
endif()

if(NOT AARCH64_CXX OR NOT AARCH64_OBJDUMP OR NOT QEMU_AARCH64)
  skip_part("the 64-bit ARM build and its tests under qemu" "install g++-aarch64-linux-gnu and qemu-user")
elseif(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  # The cross build compiles GoogleTest from Debian's sources.
  skip_part("the 64-bit ARM build and its tests under qemu" "install googletest")
else()
  add_linux_build(aarch64 -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake)
  add_linux_build_tests(aarch64 ${QEMU_AARCH64} -L ${AARCH64_ROOT})
  # The same build without -ffp-contract=off, where GCC would fuse across
  # statements but for the sources' own pragma (common/exact_arithmetic.h):
  # its shared cases join the comparison too.
  add_linux_build(aarch64_pragmas_only
                  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
                  -DFP_CONTRACT_OFF_FLAG=OFF)
  add_shared_cases_run(aarch64_pragmas_only ${QEMU_AARCH64} -L ${AARCH64_ROOT})
  # A fused multiply-add in the cores of either build fails.
  foreach(build aarch64 aarch64_pragmas_only)
    set(folder ${CMAKE_BINARY_DIR}/${build})
    add_test(NAME ${build}_no_fused_multiply_add
             COMMAND ${CMAKE_SOURCE_DIR}/tests/check-no-fused-multiply-add ${AARCH64_OBJDUMP}
                     ${folder}/lib/libsimplex_core.a ${folder}/lib/libisotonic_core.a
                     ${folder}/bin/tarvex.mexa64 ${folder}/bin/mollun.mexa64)
  endforeach()
endif()
