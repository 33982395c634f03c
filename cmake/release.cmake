# The release package a user downloads, one ZIP per platform,
# tarvex-mollun-<version>-<system>.zip in <build>/package: the two plug-ins,
# their help files (with the version line), the self-check with its expected
# bits, a README for users, the changelog, the citation file and the
# licence, in a folder tarvex-mollun-<version>. Every build makes it afresh:
# the release component is installed into a folder of the same name, which
# is then zipped.
if(WIN32)
  set(RELEASE_SYSTEM win64)
else()
  set(RELEASE_SYSTEM linux64)
endif()
include(cmake/self-check.cmake)

# Staged quietly: the build's output stays the build's.
set(CMAKE_INSTALL_MESSAGE NEVER)
# Plug-ins are modules, installed as LIBRARY on every platform.
install(TARGETS tarvex mollun LIBRARY DESTINATION . COMPONENT release)
install(FILES $<TARGET_PROPERTY:tarvex,PLUGIN_HELP> $<TARGET_PROPERTY:mollun,PLUGIN_HELP>
              ${SELF_CHECK} ${SELF_CHECK_BITS} CHANGELOG.md CITATION.cff LICENSE
        DESTINATION . COMPONENT release)
install(FILES docs/release-readme.md DESTINATION . RENAME README.md COMPONENT release)
install(FILES docs/demo.png DESTINATION docs COMPONENT release)

# The ZIP unpacks into one folder, tarvex-mollun-<version>.
set(release_name tarvex-mollun-${PROJECT_VERSION}-${RELEASE_SYSTEM})
set(release_folder tarvex-mollun-${PROJECT_VERSION})
set(release_stage ${CMAKE_BINARY_DIR}/package/${release_name})
set(release_zip ${CMAKE_BINARY_DIR}/package/${release_name}.zip)
add_custom_target(release_package ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${release_stage} ${release_zip}
  COMMAND ${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${release_stage}/${release_folder}
          -DCMAKE_INSTALL_COMPONENT=release -DCMAKE_INSTALL_CONFIG_NAME=$<CONFIG>
          -P ${CMAKE_BINARY_DIR}/cmake_install.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${release_stage}
          ${CMAKE_COMMAND} -E tar cf ${release_zip} --format=zip ${release_folder}
  COMMENT "Packing ${release_name}.zip"
  VERBATIM)
add_dependencies(release_package tarvex mollun)
if(TARGET self_check_bits)
  add_dependencies(release_package self_check_bits)
endif()
