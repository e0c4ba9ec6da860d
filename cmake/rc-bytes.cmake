# Byte writers of the data-resource generators: every byte becomes a \x escape inside
# resource-script strings, which the resource compiler copies as they are.

# Appends the escaped bytes of an unsigned number of Size bytes, little-endian.
function(put_number var value size)
  if(value LESS 0)
    math(EXPR value "${value} + (1 << (8 * ${size}))")
  endif()
  set(out "${${var}}")
  foreach(i RANGE 1 ${size})
    math(EXPR b "${value} & 255")
    math(EXPR value "${value} >> 8")
    math(EXPR hex "0x100 + ${b}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex}" 3 2 hex)
    string(APPEND out "\\x${hex}")
  endforeach()
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Appends a string: its length in LenSize bytes, then the characters.
function(put_counted_string var text lensize)
  string(LENGTH "${text}" n)
  math(EXPR limit "1 << (8 * ${lensize})")
  if(n GREATER_EQUAL limit)
    message(FATAL_ERROR "text too long for a ${lensize}-byte length: ${text}")
  endif()
  set(out "${${var}}")
  put_number(out ${n} ${lensize})
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" hex "${hex}")
  string(APPEND out "${hex}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Appends a short string: a length byte, then the characters.
function(put_short_string var text)
  set(out "${${var}}")
  put_counted_string(out "${text}" 1)
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# The fields of a table row already split at "|": stripped, "-" standing for an empty field.
function(tbx_table_fields var fields)
  set(f "")
  foreach(x IN LISTS fields)
    string(STRIP "${x}" x)
    if(x STREQUAL "-")
      set(x "")
    endif()
    list(APPEND f "${x}")
  endforeach()
  set(${var} "${f}" PARENT_SCOPE)
endfunction()

# The fields of one line of a readable table (tbx_table_fields); a comment ("#") or blank
# line gives an empty list.
function(tbx_table_row var line)
  set(f "")
  if(NOT line MATCHES "^[ \t]*(#|$)")
    string(REPLACE "|" ";" fields "${line}")
    tbx_table_fields(f "${fields}")
  endif()
  set(${var} "${f}" PARENT_SCOPE)
endfunction()

# Writes the resource-script fragment Out: a comment line Comment, then the resource Name of
# type Type holding the escaped bytes, in strings of 32 bytes (128 characters of escapes) so
# that resource-script lines stay short. The file is replaced only when it changes.
function(tbx_write_rc_data out comment name type escaped)
  set(body "")
  string(LENGTH "${escaped}" n)
  set(at 0)
  while(at LESS n)
    string(SUBSTRING "${escaped}" ${at} 128 piece)
    string(APPEND body "  \"${piece}\"\n")
    math(EXPR at "${at} + 128")
  endwhile()
  file(WRITE "${out}.tmp" "// ${comment}\n${name} ${type}\nBEGIN\n${body}END\n")
  file(COPY_FILE "${out}.tmp" "${out}" ONLY_IF_DIFFERENT)
  file(REMOVE "${out}.tmp")
endfunction()
