# cmake -DOBJDUMP=<objdump> -DLIB=<32-bit module> -DSYMBOLS="<symbol;...>" -P check-frame-pointers.cmake
# Fails unless each function sets up its frame pointer (push %ebp ... mov %esp,%ebp) before
# anything else: on 32-bit x86 the system's stack walk follows that chain, and a function
# without it hides every frame above it. Only the functions checked are disassembled (the
# whole module's text, read into a string, took more than a minute).
foreach(sym IN LISTS SYMBOLS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn --disassemble=${sym} ${LIB}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot disassemble ${LIB}")
  endif()
  string(FIND "${out}" "<${sym}>:\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${LIB} has no function ${sym}")
  endif()
  # The first six instructions of the function.
  string(SUBSTRING "${out}" ${at} 400 head)
  string(REGEX MATCH "^[^\n]*\n([^\n]*\n?)?([^\n]*\n?)?([^\n]*\n?)?([^\n]*\n?)?([^\n]*\n?)?([^\n]*\n?)?" head "${head}")
  if(NOT head MATCHES "push +%ebp" OR NOT head MATCHES "mov +%esp,%ebp")
    message(FATAL_ERROR "${sym} in ${LIB} keeps no frame pointer:\n${head}")
  endif()
endforeach()
message(STATUS "frame pointers kept: ${SYMBOLS}")
