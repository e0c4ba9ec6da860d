# cmake -DIN=<readable rules> -DOUT=<EXPAND.TXT> -P gen-expand.cmake
#
# Writes the shipped EXPAND.TXT from its readable source: lines starting with "#" and blank
# lines are dropped (a comment of two words would be read as a rule), every other line must
# be one rule of exactly two words, and the rules are written one a line with CR LF ends.

cmake_minimum_required(VERSION 3.25)

if(NOT IN OR NOT OUT)
  message(FATAL_ERROR "IN and OUT must be given")
endif()

file(STRINGS "${IN}" lines)
set(out "")
set(n 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(LENGTH words count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${IN}: \"${line}\" is not a rule of two words")
  endif()
  list(JOIN words " " rule)
  string(APPEND out "${rule}\r\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "${out}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
