# cmake -DDIR=<folder> [-DFILES=<file>|<file>...] [-DTOUCH=<name>] -P fresh-dir.cmake: an empty
# folder, whatever was there before; with FILES, copies of those files in it, and with TOUCH,
# an empty file of that name.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
if(FILES)
  string(REPLACE "|" ";" files "${FILES}")
  file(COPY ${files} DESTINATION "${DIR}")
endif()
if(TOUCH)
  file(TOUCH "${DIR}/${TOUCH}")
endif()
