# The Octave package: build/package/tarvex-mollun-<version>.tar.gz, released
# beside the ZIPs, which Octave's own package manager installs (pkg install,
# then pkg load tarvex-mollun) and builds there with the user's mkoctfile.
# It holds the plug-ins' sources in the project's layout, their help files,
# the self-check with its expected bits (in inst/, which pkg installs as it
# is) and the package's own files from octave-package/: its README, and its
# NEWS (which Octave's news shows). Its tests install it into a folder of the
# build tree and run the Octave suites, help, pkg test and the self-check
# against the installed package.
set(OCTAVE_PACKAGE tarvex-mollun-${PROJECT_VERSION})
set(OCTAVE_PACKAGE_ARCHIVE ${CMAKE_BINARY_DIR}/package/${OCTAVE_PACKAGE}.tar.gz)
set(package_files ${CMAKE_SOURCE_DIR}/octave-package)
set(package_stage ${CMAKE_BINARY_DIR}/octave-package)
set(package_tree ${package_stage}/${OCTAVE_PACKAGE})

# DESCRIPTION carries the version; its date is the day of configuring (or
# SOURCE_DATE_EPOCH's, for a reproducible archive).
string(TIMESTAMP PACKAGE_DATE "%Y-%m-%d" UTC)
configure_file(${package_files}/DESCRIPTION.in ${package_stage}/DESCRIPTION @ONLY)

# Each plug-in's gateway and core sources, and its help file, as the targets
# record them; plugins.mk hands the lists to the package's Makefile.
set(plugins tarvex mollun)
set(copies)
set(sources)
list(JOIN plugins " " makefile_lines)
set(makefile_lines "PLUGINS = ${makefile_lines}\n")
foreach(plugin ${plugins})
  get_target_property(core ${plugin} PLUGIN_CORE)
  get_target_property(gateway_sources ${plugin} SOURCES)
  get_target_property(core_sources ${core} SOURCES)
  set(plugin_sources)
  foreach(source ${gateway_sources} ${core_sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    list(APPEND plugin_sources ${relative})
    list(APPEND sources ${source})
    list(APPEND ${plugin}_files ${source})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${source} ${package_tree}/src/${relative})
  endforeach()
  get_target_property(help ${plugin} PLUGIN_HELP)
  list(APPEND sources ${help})
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${help} ${package_tree}/src/help/${plugin}.m)
  list(JOIN plugin_sources " " plugin_sources)
  string(APPEND makefile_lines "${plugin}_SOURCES = ${plugin_sources}\n")
endforeach()

# The headers are those the Octave build tracks (plugin_headers).
set(headers)
foreach(header ${plugin_headers})
  cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
  list(APPEND headers ${relative})
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${header} ${package_tree}/src/${relative})
endforeach()
list(JOIN headers " " headers)
string(APPEND makefile_lines "HEADERS = ${headers}\n")
file(CONFIGURE OUTPUT ${package_stage}/plugins.mk CONTENT "${makefile_lines}")

include(cmake/self-check.cmake)
set(package_inputs ${package_stage}/DESCRIPTION ${package_stage}/plugins.mk
                   ${package_files}/INDEX ${package_files}/README ${package_files}/NEWS
                   ${package_files}/src/Makefile ${CMAKE_SOURCE_DIR}/LICENSE ${sources}
                   ${plugin_headers} ${SELF_CHECK} ${SELF_CHECK_BITS})
add_custom_command(OUTPUT ${OCTAVE_PACKAGE_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_tree}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_tree}/src/help ${package_tree}/inst
  COMMAND ${CMAKE_COMMAND} -E copy ${package_stage}/DESCRIPTION ${package_files}/INDEX
          ${package_files}/README ${package_files}/NEWS ${package_tree}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${package_tree}/COPYING
  COMMAND ${CMAKE_COMMAND} -E copy ${SELF_CHECK} ${SELF_CHECK_BITS} ${package_tree}/inst
  COMMAND ${CMAKE_COMMAND} -E copy ${package_files}/src/Makefile ${package_stage}/plugins.mk
          ${package_tree}/src
  ${copies}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E tar czf ${OCTAVE_PACKAGE_ARCHIVE} ${OCTAVE_PACKAGE}
  WORKING_DIRECTORY ${package_stage}
  DEPENDS ${package_inputs}
  COMMENT "Assembling the Octave package ${OCTAVE_PACKAGE}.tar.gz")
add_custom_target(octave_package ALL DEPENDS ${OCTAVE_PACKAGE_ARCHIVE})
add_dependencies(octave_package self_check_bits)

if(BUILD_TESTING)
  # pkg installs into, and lists its packages in, this folder only: the
  # user's own packages (and command history) are never touched. The install
  # test empties it first.
  set(package_prefix ${CMAKE_BINARY_DIR}/octave-package-prefix)
  set(octave_in_tests ${OCTAVE_CLI} --norc --no-history --quiet --no-window-system
                      --path ${CMAKE_SOURCE_DIR}/tests/octave)
  set(load_package "pkg_sandbox('${package_prefix}'); pkg load tarvex-mollun;")
  add_test(NAME octave_package_install
           COMMAND ${octave_in_tests}
                   --eval "install_package('${package_prefix}', '${OCTAVE_PACKAGE_ARCHIVE}')")
  set_tests_properties(octave_package_install PROPERTIES FIXTURES_SETUP octave_package)
  set(help_files)
  foreach(plugin ${plugins})
    add_test(NAME octave_package_${plugin}
             COMMAND ${octave_in_tests} --eval
                     "${load_package} run_suite('${CMAKE_SOURCE_DIR}/tests/octave/${plugin}.tst')")
    get_target_property(help ${plugin} PLUGIN_HELP)
    list(APPEND help_files "'${help}'")
  endforeach()
  list(JOIN help_files ", " help_files)
  add_test(NAME octave_package_help
           COMMAND ${octave_in_tests} --eval
                   "${load_package} check_package_help('${package_prefix}', {${help_files}})")
  # Octave's own test runner on the installed package: the tests of its help
  # files. It writes its log into the folder it runs in.
  set(package_test_folder ${CMAKE_BINARY_DIR}/octave-package-test)
  file(MAKE_DIRECTORY ${package_test_folder})
  add_test(NAME octave_package_pkg_test
           COMMAND ${octave_in_tests} --eval "${load_package} run_package_tests('tarvex-mollun')"
           WORKING_DIRECTORY ${package_test_folder})
  # Each call in the README's tables of calls and of refusals gives there
  # what it gives in Octave, result or message.
  add_test(NAME octave_readme_calls
           COMMAND ${octave_in_tests} --path ${OCTAVE_BUILD}
                   --eval "check_readme_calls('${CMAKE_SOURCE_DIR}/README.md')")
  # The users' self-check, as a user runs it after installing: on the
  # installed package, and on the Octave plug-ins in their folder, where it
  # must pass and exit 0. Then with one bit flipped in two of its expected
  # results (a NaN's payload and a long fit), where it must report exactly
  # those two cases and exit non-zero.
  set(check_self_check ${CMAKE_SOURCE_DIR}/tests/check-self-check ${OCTAVE_CLI})
  add_test(NAME octave_package_self_check
           COMMAND ${check_self_check} 0 --path ${CMAKE_SOURCE_DIR}/tests/octave
                   --eval "${load_package} tarvex_mollun_check")
  add_test(NAME octave_self_check
           COMMAND ${check_self_check} 0 --path ${OCTAVE_BUILD}
                   --path ${CMAKE_BINARY_DIR}/selfcheck --eval tarvex_mollun_check)
  set(flipped ${CMAKE_BINARY_DIR}/selfcheck/flipped_bits.txt)
  add_test(NAME octave_self_check_detects_a_bit
           COMMAND ${check_self_check} 2 --flip ${SELF_CHECK_BITS} ${flipped}
                   payload-nan-in-last-row unit-weights
                   --path ${OCTAVE_BUILD} --path ${CMAKE_BINARY_DIR}/selfcheck
                   --eval "tarvex_mollun_check('${flipped}')")
  # With plug-ins that change one of their inputs (the data of tarvex, the
  # weights of mollun), which stand-ins built from their own sources do, the
  # self-check must report each such case and fail.
  set(input_changing ${CMAKE_BINARY_DIR}/selfcheck/input-changing)
  set(changed_input_of_tarvex 0)
  set(changed_input_of_mollun 1)
  set(stand_ins)
  foreach(plugin ${plugins})
    set(stand_in ${input_changing}/${plugin}.mex)
    set(stand_in_sources ${CMAKE_SOURCE_DIR}/tests/selfcheck/input_changing_gateway.cpp ${${plugin}_files})
    add_custom_command(OUTPUT ${stand_in}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${input_changing}
      COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=-O2 ${project_flags}"
              ${MKOCTFILE} --mex -DUSE_HOST_MEX_H -DmexFunction=unchangedGateway
              -DCHANGED_INPUT=${changed_input_of_${plugin}} -o ${stand_in} ${stand_in_sources}
      DEPENDS ${stand_in_sources} ${plugin_headers}
      COMMENT "Building a ${plugin}.mex that changes one of its inputs")
    list(APPEND stand_ins ${stand_in})
  endforeach()
  add_custom_target(input_changing_plugins ALL DEPENDS ${stand_ins})
  add_test(NAME octave_self_check_reports_a_changed_input
           COMMAND ${check_self_check} some --report "an input changed" five-elements one-violation
                   --path ${input_changing} --path ${CMAKE_BINARY_DIR}/selfcheck
                   --eval tarvex_mollun_check)
  # With no plug-in on the path, or with plug-ins that do not load (files
  # that are not shared libraries), it says so in one line and fails.
  add_test(NAME octave_self_check_without_plugins
           COMMAND ${check_self_check} not-loaded --says "tarvex is not on the path"
                   --path ${CMAKE_BINARY_DIR}/selfcheck --eval tarvex_mollun_check)
  set(unloadable ${CMAKE_BINARY_DIR}/selfcheck/unloadable)
  foreach(plugin ${plugins})
    file(WRITE ${unloadable}/${plugin}.mex "not a plug-in\n")
  endforeach()
  add_test(NAME octave_self_check_with_unloadable_plugins
           COMMAND ${check_self_check} not-loaded --says "tarvex does not load here"
                   --path ${unloadable} --path ${CMAKE_BINARY_DIR}/selfcheck
                   --eval tarvex_mollun_check)
  # In Octave, which cannot load the Linux ZIP's plug-ins, the ZIP's
  # self-check run from its folder must say so in one line, and what to
  # install, and fail.
  set(self_check_tests octave_package_self_check octave_self_check octave_self_check_detects_a_bit
                       octave_self_check_reports_a_changed_input octave_self_check_without_plugins
                       octave_self_check_with_unloadable_plugins)
  if(TARGET release_package AND RELEASE_SYSTEM STREQUAL "linux64")
    set(unpacked ${CMAKE_BINARY_DIR}/selfcheck/unpacked-linux64)
    add_test(NAME octave_self_check_in_linux_zip
             COMMAND ${check_self_check} not-loaded --unpack ${release_zip} ${unpacked}
                     --says "tarvex.mexa64 beside it is for a MATLAB-style host on 64-bit Linux"
                     --path ${unpacked}/${release_folder} --eval tarvex_mollun_check)
    list(APPEND self_check_tests octave_self_check_in_linux_zip)
  endif()
  # Octave cannot interrupt a plug-in: a call that never ends is caught here
  # (each run takes about 1.5 s).
  set_tests_properties(${self_check_tests} PROPERTIES TIMEOUT 120)
  list(TRANSFORM plugins PREPEND octave_package_ OUTPUT_VARIABLE suite_tests)
  set_tests_properties(${suite_tests} octave_package_help octave_package_pkg_test
                       octave_package_self_check PROPERTIES FIXTURES_REQUIRED octave_package)
endif()
