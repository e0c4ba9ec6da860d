# cmake -DIN=<table> -DOUT=<rc fragment> -P gen-elements-rc.cmake
#
# Turns the readable element table into the data resource IDR_ELEMENT_TABLE (106) of type
# RT_TBX_DATA (12004), named in resources/molecule_ids.h: a collection in the old stored
# form (count, limit and delta as 16-bit numbers, then the records back to back). Every
# byte is written as a \x escape inside resource-script strings, which the resource
# compiler copies as they are (no terminating NUL, no code-page conversion).

cmake_minimum_required(VERSION 3.25)

if(NOT IN OR NOT OUT)
  message(FATAL_ERROR "IN and OUT must be given")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/rc-bytes.cmake)

file(STRINGS "${IN}" lines)
set(rows "")
set(count 0)
set(bytes 6)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields nf)
  if(NOT nf EQUAL 11)
    message(FATAL_ERROR "${IN}: a row needs 11 columns: ${line}")
  endif()
  tbx_table_fields(f "${fields}")
  list(GET f 0 name)
  list(GET f 1 numb)
  list(GET f 2 val)
  list(GET f 3 cfg)
  list(GET f 4 ox)
  list(GET f 5 x)
  list(GET f 6 y)
  list(GET f 7 fullname)
  list(GET f 8 alpha)
  list(GET f 9 mass)
  list(GET f 10 defox)
  # One-letter symbols carry a trailing blank.
  string(LENGTH "${name}" n)
  if(n EQUAL 1)
    string(APPEND name " ")
  elseif(NOT n EQUAL 2)
    message(FATAL_ERROR "${IN}: a symbol has one or two letters: ${line}")
  endif()
  set(r "")
  put_short_string(r "${name}")
  put_number(r ${numb} 2)
  put_short_string(r "${val}")
  put_short_string(r "${cfg}")
  put_short_string(r "${ox}")
  put_number(r ${x} 1)
  put_number(r ${y} 1)
  put_short_string(r "${fullname}")
  put_number(r ${alpha} 1)
  put_short_string(r "${mass}")
  put_number(r ${defox} 1)
  string(LENGTH "${r}" rl)
  math(EXPR bytes "${bytes} + ${rl} / 4")
  string(APPEND rows "  \"${r}\"\n")
  math(EXPR count "${count} + 1")
endforeach()

set(head "")
put_number(head ${count} 2) # count
put_number(head ${count} 2) # limit
put_number(head 10 2) # delta
get_filename_component(src "${IN}" NAME)
file(WRITE "${OUT}.tmp"
  "// Generated from ${src} (${count} elements, ${bytes} bytes); do not edit.\n"
  "IDR_ELEMENT_TABLE RT_TBX_DATA\nBEGIN\n  \"${head}\"\n${rows}END\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
