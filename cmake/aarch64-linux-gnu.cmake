# Cross-compiles for 64-bit ARM Linux with Debian's GNU cross compilers; the
# programs run under qemu-aarch64 with the cross C library's folder as root
# (-L /usr/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
# GCC's cross compilers, or with AARCH64_CLANG clang with GCC's cross
# libraries (used only to measure what clang makes of the sources).
if(AARCH64_CLANG)
  find_program(CMAKE_C_COMPILER NAMES clang REQUIRED)
  find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
  set(CMAKE_C_COMPILER_TARGET ${triple})
  set(CMAKE_CXX_COMPILER_TARGET ${triple})
else()
  find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc REQUIRED)
  find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++ REQUIRED)
endif()
find_program(CMAKE_OBJDUMP NAMES ${triple}-objdump)
find_program(CMAKE_READELF NAMES ${triple}-readelf)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
