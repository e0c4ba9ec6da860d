# cmake -DWINE_RUN=<cmake/wine-run> -DBUILD=<build folder> -DLOADER=<wine loader>
#       -DACTION=set|check -P user-settings.cmake
#
# The Windows tests against the user's own search settings ("Type" and "Ask" under the
# search's key of the Wine prefix's user): set puts known values there before the tests,
# check, after them, finds them unchanged and removes them again. A test that read or
# deleted the user's settings shows here.
cmake_policy(VERSION 3.25)
set(key "HKCU\\Software\\Zyxcorp (ZYX)\\Varnesk")
set(settings Type=7 Ask=5)

include(${CMAKE_CURRENT_LIST_DIR}/wine-call.cmake)

if(NOT ACTION MATCHES "^(set|check)$")
  message(FATAL_ERROR "ACTION is set or check, not \"${ACTION}\"")
endif()
set(failures "")
foreach(setting IN LISTS settings)
  string(REPLACE "=" ";" pair "${setting}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  if(ACTION STREQUAL "set")
    wine(out reg add "${key}" /v ${name} /t REG_DWORD /d ${value} /f)
    if(NOT out MATCHES "^0\n")
      string(APPEND failures "cannot set the user's ${name}:\n${out}\n")
    endif()
  else()
    wine(out reg query "${key}" /v ${name})
    if(NOT out MATCHES "^0\n.*${name}[ \t]+REG_DWORD[ \t]+0x0*${value}")
      string(APPEND failures "the user's ${name} is no longer ${value}:\n${out}\n")
    endif()
    wine(ignored reg delete "${key}" /v ${name} /f)
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
