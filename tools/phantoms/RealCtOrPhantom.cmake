# Builds one body part from real CT, or from its phantom when the CT proves unusable, so a
# damaged volume costs the part its realism and not the build.
#   cmake -DPART=stem "-DIMPORT=importer;args..." "-DPHANTOM=generator;args..." -P RealCtOrPhantom.cmake
execute_process(COMMAND ${IMPORT} RESULT_VARIABLE imported ERROR_VARIABLE reason)
if(NOT imported EQUAL 0)
  string(STRIP "${reason}" reason)
  message(WARNING "${PART}: the real CT is unusable (${reason}); the phantom is built instead")
  execute_process(COMMAND ${PHANTOM} RESULT_VARIABLE generated)
  if(NOT generated EQUAL 0)
    message(FATAL_ERROR "${PART}: the phantom could not be built either")
  endif()
endif()
