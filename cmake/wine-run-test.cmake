# cmake -DWINE_RUN=<cmake/wine-run> -DBUILD=<build folder> -DLOADER=<wine loader>
# -DPROGRAM=<a test program> -P wine-run-test.cmake
#
# wine-run starts a test program that ended before its first test a second time only where
# Wine's own start-up failed: a program made to fail in its own start-up (the test
# framework refusing a flag file that is not there) runs once and is said to have failed
# itself; a program Wine cannot open is started twice and noted in the file
# TBX_STARTED_TWICE names (here a file of this test's own, not the run's).
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/wine-call.cmake)
set(twice "${BUILD}/wine-run-test-started-twice.txt")
file(WRITE "${twice}" "")
set(ENV{TBX_STARTED_TWICE} "${twice}")
set(failures "")

# Fails in its own start-up: no Wine message names a failure.
wine(out "${PROGRAM}" --gtest_flagfile=Z:/tbx-no-such-folder/flags.txt)
file(READ "${twice}" noted)
if(out MATCHES "^0\n" OR NOT out MATCHES "the program's own start-up failed" OR
   out MATCHES "starting it once more" OR NOT noted STREQUAL "")
  string(APPEND failures "a program that failed in its own start-up:\n${out}\nnoted: ${noted}\n")
endif()

# Wine cannot open the program: Wine's start-up failed, so it is started once more, and said.
get_filename_component(dir "${PROGRAM}" DIRECTORY)
set(missing "${dir}/tbx_no_such_program.exe")
wine(out "${missing}" --gtest_brief=1)
file(READ "${twice}" noted)
string(REGEX MATCHALL "starting it once more" said "${out}")
list(LENGTH said times)
if(out MATCHES "^0\n" OR NOT times EQUAL 1 OR
   NOT noted MATCHES "^tbx_no_such_program[.]exe --gtest_brief=1: exit status [0-9]+, Wine said \"[^\n]+\"; the second start: exit status [0-9]+\n$")
  string(APPEND failures "a program Wine could not open:\n${out}\nnoted: ${noted}\n")
endif()
file(REMOVE "${twice}")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "wine-run: a failed start-up of the program's own ran once, one of Wine's twice, noted")
