# The plug-ins built for GNU Octave with mkoctfile, against Octave's own
# mex.h, from the same sources; they land in build/octave beside their help
# files, and their suites run in octave-cli.
find_program(MKOCTFILE mkoctfile)
find_program(OCTAVE_CLI octave-cli)
if(NOT MKOCTFILE OR NOT OCTAVE_CLI)
  skip_part("the Octave build and its tests" "install octave and liboctave-dev")
  return()
endif()

set(OCTAVE_BUILD ${CMAKE_BINARY_DIR}/octave)
file(GLOB plugin_headers ${CMAKE_SOURCE_DIR}/common/*.h ${CMAKE_SOURCE_DIR}/simplex/*.h
                         ${CMAKE_SOURCE_DIR}/isotonic/*.h)

# mkoctfile --mex of plug-in `name`: its gateway and its core's sources, with
# the project's flags, and its help file copied beside it.
list(JOIN PROJECT_CXX_FLAGS " " project_flags)
function(add_octave_plugin name)
  get_target_property(gateway ${name} SOURCES)
  get_target_property(core ${name} PLUGIN_CORE)
  get_target_property(help ${name} PLUGIN_HELP)
  get_target_property(core_sources ${core} SOURCES)
  set(sources ${gateway} ${core_sources})
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  set(output ${OCTAVE_BUILD}/${name}.mex)
  add_custom_command(OUTPUT ${output} ${OCTAVE_BUILD}/${name}.m
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OCTAVE_BUILD}
    COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=-O2 ${project_flags}"
            ${MKOCTFILE} --mex -DUSE_HOST_MEX_H -o ${output} ${sources}
    COMMAND ${CMAKE_COMMAND} -E copy ${help} ${OCTAVE_BUILD}/${name}.m
    DEPENDS ${sources} ${help} ${plugin_headers}
    COMMENT "Building ${name}.mex for Octave")
  add_custom_target(octave_${name} ALL DEPENDS ${output})
endfunction()

add_octave_plugin(tarvex)
add_octave_plugin(mollun)

if(BUILD_TESTING)
  get_property(shared_cases GLOBAL PROPERTY SHARED_CASES)
  shared_cases_results(octave results)
  foreach(suite tarvex mollun shared_cases)
    add_test(NAME octave_${suite}
             COMMAND ${OCTAVE_CLI} --norc --quiet --no-window-system --path ${OCTAVE_BUILD}
                     --path ${CMAKE_SOURCE_DIR}/tests/octave
                     --eval "run_suite('${CMAKE_SOURCE_DIR}/tests/octave/${suite}.tst')")
    # Octave cannot interrupt a plug-in, so a call that never ends is caught
    # by the suite's own limit (a suite takes well under a second).
    set_tests_properties(octave_${suite} PROPERTIES TIMEOUT 60)
  endforeach()
  set_tests_properties(octave_shared_cases PROPERTIES FIXTURES_SETUP shared_cases_octave
                       ENVIRONMENT "SHARED_CASES_FILE=${shared_cases};SHARED_CASES_OUTPUT=${results}")

  # The by-hand mkoctfile recipe, taken from docs/building.md and run in a
  # copy of the project, and the demo, headless, as scripts/demo runs it.
  add_test(NAME octave_by_hand_recipe
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-by-hand-recipe ${OCTAVE_CLI}
                   ${CMAKE_BINARY_DIR}/by-hand-recipe ${PROJECT_VERSION})
  add_test(NAME octave_demo
           COMMAND ${OCTAVE_CLI} --norc --no-history --quiet --no-window-system
                   --path ${OCTAVE_BUILD} --path ${CMAKE_SOURCE_DIR}/tests/octave
                   --eval "run_demo('${CMAKE_SOURCE_DIR}/demo', '${CMAKE_BINARY_DIR}/demo-test/demo.png')")
  set_tests_properties(octave_by_hand_recipe octave_demo PROPERTIES TIMEOUT 300)
endif()
include(cmake/octave-package.cmake)
