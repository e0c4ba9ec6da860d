# Shared build rules: warnings, sanitizers, one library target per folder, one test
# executable per library.

set(TBX_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")

add_library(tbx_options INTERFACE)
target_compile_options(tbx_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(tbx_options INTERFACE ${PROJECT_SOURCE_DIR})
if(WIN32)
  target_compile_definitions(tbx_options INTERFACE UNICODE _UNICODE)
  # The system's stack walk (CaptureStackBackTrace) follows the chain of frame pointers on
  # 32-bit x86, where the compiler would otherwise leave them out; both Windows builds keep
  # them alike.
  target_compile_options(tbx_options INTERFACE -fno-omit-frame-pointer)
  # One self-contained executable per test: no MinGW runtime DLLs to ship next to it.
  target_link_options(tbx_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(TBX_SANITIZE)
  set(TBX_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  target_compile_options(tbx_options INTERFACE ${TBX_SAN_FLAGS})
  target_link_options(tbx_options INTERFACE ${TBX_SAN_FLAGS})
endif()

if(TBX_SANITIZE_THREAD)
  target_compile_options(tbx_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tbx_options INTERFACE -fsanitize=thread)
endif()

if(TBX_FUZZ)
  # Coverage for libFuzzer in every library, with the memory checks.
  set(TBX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  target_compile_options(tbx_options INTERFACE ${TBX_FUZZ_FLAGS})
  target_link_options(tbx_options INTERFACE -fsanitize=address,undefined)
endif()

# Windows test executables run through Wine with a private prefix in the build folder.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TBX_WINE_LOADER "wine64")
  else()
    set(TBX_WINE_LOADER "wine")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/cmake/wine-run;${CMAKE_BINARY_DIR};${TBX_WINE_LOADER}")
endif()

# Batched (unity) compiles: each library and test program compiles its sources in batches,
# so that the headers (the test framework's above all) are read and their templates compiled
# once per batch instead of once per source. A batch that does not compile as one unit falls
# back to compiling its sources one by one (cmake/unity-compile), so new sources need no care.
# A source that must stay alone gets the source property SKIP_UNITY_BUILD_INCLUSION.
option(TBX_UNITY "Compile the libraries and test programs in batches of sources" ON)
set(TBX_UNITY_BATCH 16 CACHE STRING "Sources per batch of the batched compiles")
# The sources that start a batch of their own: those listed with the sources and those the
# launcher found on this machine (kept beside the compiler cache).
if(DEFINED ENV{CCACHE_DIR})
  set(TBX_UNITY_FOUND "$ENV{CCACHE_DIR}/tarbenix-unity-splits")
else()
  set(TBX_UNITY_FOUND "$ENV{HOME}/.cache/tarbenix-ccache/tarbenix-unity-splits")
endif()
set(TBX_UNITY_SPLITS)
foreach(list ${PROJECT_SOURCE_DIR}/cmake/unity-splits ${TBX_UNITY_FOUND})
  if(EXISTS ${list})
    file(STRINGS ${list} lines REGEX "^[^#]")
    list(APPEND TBX_UNITY_SPLITS ${lines})
  endif()
endforeach()
function(tbx_unity target)
  if(NOT TBX_UNITY)
    return()
  endif()
  # Batches of the target's C++ sources in their order, a new one at each listed source.
  get_target_property(srcs ${target} SOURCES)
  set(group 0)
  set(count 0)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(count GREATER_EQUAL TBX_UNITY_BATCH OR (count GREATER 0 AND rel IN_LIST TBX_UNITY_SPLITS))
      math(EXPR group "${group} + 1")
      set(count 0)
    endif()
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${group})
    math(EXPR count "${count} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/unity-compile;${CMAKE_CXX_COMPILER_LAUNCHER}")
  # g++ takes a batched source for a header and warns of every test fixture in an anonymous
  # namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# tbx_library(<folder-target> [DEPS ...]) builds every .cpp of the current folder except
# the tests into a static library; sources under win32/ or posix/ join only their build.
# ONLY names the folder's sources to take instead (a folder of which one build needs a part).
function(tbx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA;ONLY" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_ONLY)
    list(TRANSFORM ARG_ONLY PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  endif()
  if(WIN32)
    file(GLOB osrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp)
  else()
    file(GLOB osrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/*.cpp)
  endif()
  list(APPEND srcs ${osrcs})
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  if(NOT srcs AND NOT ARG_EXTRA)
    # A folder whose first sources are still to come.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "")
    list(APPEND srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_EXTRA})
  target_link_libraries(${name} PUBLIC tbx_options ${ARG_DEPS})
  tbx_unity(${name})
endfunction()

# tbx_tests(<library> [ONLY x_test.cpp ...]) builds every x_test.cpp of the current folder
# (or those named) into one executable.
function(tbx_tests lib)
  cmake_parse_arguments(ARG "" "" "ONLY" ${ARGN})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(ARG_ONLY)
    list(TRANSFORM ARG_ONLY PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE tsrcs)
  endif()
  if(WIN32)
    file(GLOB otsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*_test.cpp)
  else()
    file(GLOB otsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/*_test.cpp)
  endif()
  list(APPEND tsrcs ${otsrcs})
  if(NOT tsrcs)
    return()
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${tsrcs} $<TARGET_OBJECTS:tbx_testmain>)
  target_link_libraries(${exe} PRIVATE ${lib} tbx_testsupport GTest::gmock)
  tbx_unity(${exe})
  if(WIN32)
    # The tests' own code needs no full optimisation (the framework's macros make much code
    # to optimise); the libraries under test keep the build's.
    target_compile_options(${exe} PRIVATE -O1)
  endif()
  tbx_link_resources(${exe})
  if(NOT WIN32 OR TBX_RUN_WINDOWS_TESTS)
    add_test(NAME ${exe} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${exe} PROPERTIES TIMEOUT 600)
    if(WIN32)
      # Window tests of parallel programs share one display, and a window another program
      # activates takes the keyboard focus a dialog test counts on: one program at a time.
      set_tests_properties(${exe} PROPERTIES RESOURCE_LOCK display)
    endif()
  endif()
endfunction()

# Windows resources live in the linked module itself, so every executable and the DLL
# carry the compiled resource script; the native build embeds the same .res bytes in
# the platform library instead.
function(tbx_link_resources target)
  if(WIN32)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:tbx_resources>)
  endif()
endfunction()
