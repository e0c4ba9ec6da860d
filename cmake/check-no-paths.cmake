# cmake -DLIB=<file> -DPATHS="<folder;...>" -P check-no-paths.cmake
# Fails when the file's bytes name any of the folders (the source and build folders of the
# machine that built it): the first few places are shown.
foreach(path IN LISTS PATHS)
  execute_process(COMMAND grep -a -q -F -e "${path}" -- "${LIB}"
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    execute_process(COMMAND strings -a "${LIB}" COMMAND grep -F -m 5 -e "${path}"
                    OUTPUT_VARIABLE where)
    message(FATAL_ERROR "${LIB} names the folder ${path}:\n${where}")
  elseif(NOT rc EQUAL 1)
    message(FATAL_ERROR "cannot read ${LIB}")
  endif()
endforeach()
message(STATUS "no build folder in ${LIB}")
