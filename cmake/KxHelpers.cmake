# Adds every immediate sub-folder of DIR that has a CMakeLists.txt, so each area (a tool, a
# test suite, a benchmark) is one self-contained folder.
function(kx_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kx_add_test(NAME name LABEL area SOURCES ... LIBS ...)
# One GoogleTest executable per area, registered with CTest under its label, run from the
# runtime folder so that it finds what lies beside the executable.
function(kx_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kx_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${KX_RUNTIME_DIR}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60
    # Case records print as raw bytes; the case index names them better.
    NO_PRETTY_VALUES)
endfunction()
