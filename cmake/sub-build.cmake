# Sub-build `name` of this same project into build/<name>, built in the main
# build's make (its default build command shares the jobserver); its output
# goes to a log shown only if it fails, so its progress is not mixed into the
# main build's. The arguments that follow are ExternalProject_Add's
# (CMAKE_ARGS, BUILD_COMMAND).
include_guard(GLOBAL)
include(ExternalProject)
function(add_sub_build name)
  ExternalProject_Add(${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${name}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    TEST_COMMAND ""
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_OUTPUT_ON_FAILURE ON
    ${ARGN})
endfunction()
