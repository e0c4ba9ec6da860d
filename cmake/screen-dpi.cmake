# cmake -DWINE_RUN=<cmake/wine-run> -DBUILD=<build folder> -DLOADER=<wine loader> -DDPI=<n>
#       "-DPROGRAMS=<program>=<gtest filter>|..." -P screen-dpi.cmake
#
# Runs window tests on a screen of DPI pixels per inch: the Wine prefix's user gets that
# setting (read by every Wine process as it starts), the programs run, and the setting goes
# again, also when they fail. The test that runs this must run alone (RUN_SERIAL): every
# program started meanwhile in the prefix sees the setting.
cmake_policy(VERSION 3.25)
set(key "HKCU\\Control Panel\\Desktop")

include(${CMAKE_CURRENT_LIST_DIR}/wine-call.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gtest-selected.cmake)

if(NOT DPI MATCHES "^[0-9]+$")
  message(FATAL_ERROR "DPI is a number of pixels per inch, not \"${DPI}\"")
endif()
wine(out reg add "${key}" /v LogPixels /t REG_DWORD /d ${DPI} /f)
if(NOT out MATCHES "^0\n")
  message(FATAL_ERROR "cannot set the screen's pixels per inch:\n${out}")
endif()
set(failures "")
string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(entry IN LISTS programs)
  # At the last "=": the filter has none, a folder of the program's path may.
  string(FIND "${entry}" "=" eq REVERSE)
  if(eq EQUAL -1)
    # Said with the failures, after the setting has gone again.
    string(APPEND failures "PROGRAMS names \"${entry}\" without \"=<gtest filter>\"\n")
    continue()
  endif()
  string(SUBSTRING "${entry}" 0 ${eq} program)
  math(EXPR eq "${eq} + 1")
  string(SUBSTRING "${entry}" ${eq} -1 filter)
  # Every test's line, so that each pattern of the filter is seen to have run something.
  wine(out "${program}" "--gtest_filter=${filter}")
  gtest_selected(unselected "${filter}" "${out}")
  if(NOT out MATCHES "^0\n" OR unselected)
    string(APPEND failures "${program} at ${DPI} pixels per inch: ${unselected}\n${out}\n")
  endif()
endforeach()
wine(ignored reg delete "${key}" /v LogPixels /f)
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
