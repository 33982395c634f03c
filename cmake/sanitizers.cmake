# Sanitizer and fuzzing builds.
#
# SANITIZE names the sanitizers that everything is built with, as -fsanitize=
# takes them (address,undefined or thread); empty, the default, is the normal
# build. The plug-ins, the stand-in host and every native test are then
# instrumented, and any finding stops the process (-fno-sanitize-recover).
# The valgrind runs are left out of such a build: valgrind cannot run
# sanitized code.
#
# BUILD_FUZZERS adds the libFuzzer fuzzers of fuzz/; they need clang, and the
# code they call is instrumented for coverage.
set(SANITIZE "" CACHE STRING
    "Sanitizers to build everything with, e.g. address,undefined or thread (empty: none)")
option(BUILD_FUZZERS "Build the libFuzzer fuzzers of fuzz/ (needs clang)" OFF)

if(SANITIZE)
  if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "SANITIZE is for native builds only")
  endif()
  add_compile_options(-fsanitize=${SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${SANITIZE})
endif()

if(BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BUILD_FUZZERS needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
