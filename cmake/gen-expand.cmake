# cmake -DIN=<readable rules> -DOUT=<EXPAND.TXT> [-DRC_OUT=<rc fragment>] -P gen-expand.cmake
#
# Writes the shipped EXPAND.TXT from its readable source: lines starting with "#" and blank
# lines are dropped (a comment of two words would be read as a rule), every other line must
# be one rule of exactly two words, and the rules are written one a line with CR LF ends.
# RC_OUT: the same text as the data resource the product reads when no EXPAND.TXT is found
# (a 4-byte length, then the bytes).

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/rc-bytes.cmake)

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
  string(HEX "${rule}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" hex "${hex}")
  string(APPEND rows "  \"${hex}\\x0d\\x0a\"\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "${out}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")

if(RC_OUT)
  string(LENGTH "${out}" size)
  set(head "")
  put_number(head ${size} 4)
  get_filename_component(src "${IN}" NAME)
  file(WRITE "${RC_OUT}.tmp"
    "// Generated from ${src} (${n} rules, ${size} bytes); do not edit.\n"
    "IDR_EXPAND_RULES RT_TBX_DATA\nBEGIN\n  \"${head}\"\n${rows}END\n")
  file(COPY_FILE "${RC_OUT}.tmp" "${RC_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${RC_OUT}.tmp")
endif()
