# The users' self-check, tarvex_mollun_check.m (its version filled in), and
# the bits it expects, which write_check_bits computes with the
# straightforward forms. A native build writes them; a cross build takes
# the native build's file, SELF_CHECK_BITS (the Windows sub-build is given
# it by cmake/windows.cmake). The release ZIPs and the Octave package ship
# both files.
include_guard(GLOBAL)
set(SELF_CHECK ${CMAKE_BINARY_DIR}/selfcheck/tarvex_mollun_check.m)
configure_file(${CMAKE_SOURCE_DIR}/tests/selfcheck/tarvex_mollun_check.m ${SELF_CHECK} @ONLY)
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(write_check_bits ${CMAKE_SOURCE_DIR}/tests/selfcheck/write_check_bits.cpp)
  target_link_libraries(write_check_bits PRIVATE reference_cores)
  target_include_directories(write_check_bits PRIVATE ${CMAKE_SOURCE_DIR}/isotonic)
  set(SELF_CHECK_BITS ${CMAKE_BINARY_DIR}/selfcheck/tarvex_mollun_check_bits.txt)
  add_custom_command(OUTPUT ${SELF_CHECK_BITS}
    COMMAND write_check_bits ${SELF_CHECK_BITS}
    DEPENDS write_check_bits
    COMMENT "Writing the self-check's expected bits")
  add_custom_target(self_check_bits ALL DEPENDS ${SELF_CHECK_BITS})
elseif(NOT SELF_CHECK_BITS)
  # A cross build not given the file (the ARM legs, which pack no release)
  # still configures; packing its release would fail on the missing file.
  set(SELF_CHECK_BITS ${CMAKE_BINARY_DIR}/selfcheck/tarvex_mollun_check_bits.txt)
endif()
