# cmake -DNM=<nm> -DTESTS="<object|...>" -DLIBRARY="<object|...>" -P check-sanitizer-cuts.cmake
# The sanitizer build's cut for the test programs' own code holds: their objects call none of
# the handlers of the checks left out (null, alignment and object size report a type mismatch;
# pointer overflow and dynamic types their own), and still call the handlers of the others,
# while the library's objects call the left-out ones too. A later -fsanitize=undefined on a
# compile line turns back on what an earlier -fno-sanitize turned off, silently.
set(cut "__ubsan_handle_type_mismatch|__ubsan_handle_pointer_overflow|__ubsan_handle_dynamic_type")
function(handlers objects out)
  string(REPLACE "|" ";" objects "${objects}")
  set(all "")
  foreach(obj IN LISTS objects)
    execute_process(COMMAND ${NM} -u ${obj} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot read the symbols of ${obj}")
    endif()
    string(APPEND all "${syms}")
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()
handlers("${TESTS}" tests)
handlers("${LIBRARY}" library)
if(tests MATCHES "(${cut})[A-Za-z0-9_]*")
  message(FATAL_ERROR "a test program's own code keeps a check left out of it: ${CMAKE_MATCH_0}")
endif()
if(NOT tests MATCHES "__ubsan_handle_")
  message(FATAL_ERROR "the test program's own code keeps none of the undefined-behaviour checks")
endif()
if(NOT library MATCHES "__ubsan_handle_type_mismatch")
  message(FATAL_ERROR "the library's code lost the checks of null, alignment and object size")
endif()
message(STATUS "the test programs' code leaves out the pointer checks; the library keeps them")
