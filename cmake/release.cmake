# The release package a Windows user downloads: the two plug-ins, their help
# files, the README and the licence, in one ZIP.
install(TARGETS tarvex mollun LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(FILES $<TARGET_PROPERTY:tarvex,PLUGIN_HELP> $<TARGET_PROPERTY:mollun,PLUGIN_HELP>
              README.md LICENSE DESTINATION .)
install(FILES docs/demo.png DESTINATION docs)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tarvex-mollun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
