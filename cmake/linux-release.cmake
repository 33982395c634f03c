# The Linux release: the .mexa64 plug-ins, linked to load in any host on any
# Linux such hosts run on (see add_plugin), packed in their ZIP beside the
# Windows one. The checks read each plug-in's dynamic section and symbol
# versions, and the ZIP's contents.
include(cmake/release.cmake)

if(BUILD_TESTING)
  foreach(plugin tarvex mollun)
    add_test(NAME linux_${plugin}_dependencies
             COMMAND ${CMAKE_SOURCE_DIR}/tests/check-linux-plugin ${CMAKE_READELF}
                     $<TARGET_FILE:${plugin}>)
  endforeach()
  if(TARGET GTest::gtest_main)
    add_executable(plugin_allocation_test tests/plugin_allocation_test.cpp)
    target_link_libraries(plugin_allocation_test PRIVATE plugin_runtime hostcall GTest::gtest_main)
    add_test(NAME plugin_allocation_test COMMAND plugin_allocation_test)
  endif()
  add_test(NAME linux_release_package
           COMMAND ${CMAKE_SOURCE_DIR}/tests/check-package ${CMAKE_BINARY_DIR}/package
                   ${PROJECT_VERSION} linux64 ${CMAKE_BINARY_DIR}/bin .mexa64 ${SELF_CHECK_BITS})
endif()
