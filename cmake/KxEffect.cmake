# kx_add_effect(TARGET <name> SOURCE <.fx> OUTPUT <file name>)
# Builds an effect container from its text source with tools/fxbuild into the runtime folder, at
# build time. fxbuild compiles and links every stage on a headless GL context, so a shader that
# does not compile fails the build with its GLSL log.
function(kx_add_effect)
  cmake_parse_arguments(E "" "TARGET;SOURCE;OUTPUT" "" ${ARGN})
  if(NOT E_TARGET OR NOT E_SOURCE OR NOT E_OUTPUT)
    message(FATAL_ERROR "kx_add_effect needs TARGET, SOURCE and OUTPUT")
  endif()
  get_filename_component(source ${E_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${KX_RUNTIME_DIR}/${E_OUTPUT})
  # Mesa keeps a few allocations until exit; the leak checker of a sanitizer build must not
  # fail the build over them.
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:fxbuild> ${source} ${output}
    DEPENDS fxbuild ${source}
    COMMENT "Building effect ${E_OUTPUT}"
    VERBATIM)
  add_custom_target(${E_TARGET} ALL DEPENDS ${output})
endfunction()
