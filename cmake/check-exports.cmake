# cmake -DDUMP="<tool;args>" -DLIB=<library> -DEXPECTED="<name;...>" -P check-exports.cmake
# Fails unless every expected name is exported undecorated (no "@N" stdcall suffix).
execute_process(COMMAND ${DUMP} ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the exports of ${LIB}")
endif()
foreach(name IN LISTS EXPECTED)
  if(NOT out MATCHES "[ \t]${name}\n")
    message(FATAL_ERROR "${LIB} does not export ${name} undecorated:\n${out}")
  endif()
endforeach()
message(STATUS "exports ok: ${EXPECTED}")
