# For the CMake scripts that drive Wine (-DWINE_RUN=<cmake/wine-run> -DBUILD=<build folder>
# -DLOADER=<wine loader>): wine(<out> <program> [args...]) runs the program in the build's
# Wine prefix and sets <out> to its exit status, a line break and what it printed.
function(wine out)
  execute_process(COMMAND "${WINE_RUN}" "${BUILD}" "${LOADER}" ${ARGN}
                  OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  set(${out} "${rc}\n${o}${e}" PARENT_SCOPE)
endfunction()
