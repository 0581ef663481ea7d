# cmake -DROOT=<source folder> -P CheckIncludes.cmake
# Fails, naming each offending line, when a folder includes a header it must not see.
function(forbid folder pattern why)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${pattern})")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${ROOT} ${source})
      message(SEND_ERROR "${name}: ${line} (${why})")
    endforeach()
  endforeach()
endfunction()

forbid(src/engine "shell/|environment/" "the engine never includes the shell or the environment")
forbid(src/environment "shell/|engine/" "the environment never includes the shell or the engine")
forbid(platform "shell/|engine/|environment/" "platform/ never includes the program")
