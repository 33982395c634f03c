# Cross-compiles for 64-bit Windows with Debian's mingw-w64, in its POSIX
# thread model (GoogleTest needs std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres)
find_program(CMAKE_DLLTOOL NAMES ${triple}-dlltool REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${triple}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# GCC for Windows keeps the stack 16-byte aligned, and one built without
# Debian's fix spills 32-byte vectors there with aligned moves, which fault.
# The assembler makes every aligned vector move of every object unaligned
# (as fast where the address is aligned), so the AVX2 paths are safe whatever
# the compiler emits, and UNALIGNED_VECTOR_MOVES tells isotonic/fit_paths.h
# to build them. tests/check-stack-moves proves the objects.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -DUNALIGNED_VECTOR_MOVES")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move -DUNALIGNED_VECTOR_MOVES")
