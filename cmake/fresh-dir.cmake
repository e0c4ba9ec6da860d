# cmake -DDIR=<folder> -P fresh-dir.cmake: an empty folder, whatever was there before.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
