# Shared build rules: warnings, sanitizers, one library target per folder, one test
# executable per library.

set(TBX_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")

# Every compile runs through cmake/compile, in front of the compiler cache the presets name:
# in the repository's root, which the messages then name sources from.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/compile
      ${CMAKE_${lang}_COMPILER_LAUNCHER})
endforeach()

# The archivers the builds use (GNU ar, MinGW's and llvm-ar) write an archive's symbol index as
# they make it; CMake's ranlib after them wrote the same bytes again in as much time
# (libtbx_molecule.a in win64: 1.2 s each).
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_FINISH "")
endforeach()

add_library(tbx_options INTERFACE)
target_compile_options(tbx_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# The project's own code builds without warnings in every build: a new one fails it (the test
# framework, built from the distribution's sources, is not held to it).
option(TBX_WERROR "Fail the build on a warning in the project's own code" ON)
if(TBX_WERROR)
  target_compile_options(tbx_options INTERFACE -Werror)
endif()
# g++ 12 at -O3 (CMake's Release level where no preset sets one) takes the copies in std::string's insert, as
# in u"x" + std::u16string(...), for overlapping ones (a fault of its -Wrestrict, mended in
# g++ 13): that report is off there, or the benchmarks could not build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND
   CMAKE_CXX_FLAGS_RELEASE MATCHES "-O3")
  target_compile_options(tbx_options INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()
# __FILE__ (the test framework's failure locations) and debug information (sanitizer reports,
# the debugger) name sources by their paths in the repository, whoever compiled them: the
# batches' sources and the headers come through the root on the include path ("./x/y.h");
# without the compiler cache, paths stay absolute.
target_compile_options(tbx_options INTERFACE -fmacro-prefix-map=./=
  -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
target_include_directories(tbx_options INTERFACE ${PROJECT_SOURCE_DIR})
if(WIN32)
  target_compile_definitions(tbx_options INTERFACE UNICODE _UNICODE)
  # The system's stack walk (CaptureStackBackTrace) follows the chain of frame pointers on
  # 32-bit x86, where the compiler would otherwise leave them out; both Windows builds keep
  # them alike.
  target_compile_options(tbx_options INTERFACE -fno-omit-frame-pointer)
  # One self-contained executable per test: no MinGW runtime DLLs to ship next to it. No link
  # time in the PE header: one commit links to the same bytes (the DLL is checked for it).
  target_link_options(tbx_options INTERFACE -static -static-libgcc -static-libstdc++
                      -Wl,--no-insert-timestamp)
endif()
# Every build links with lld: the sanitizer builds' test programs carry some 100 MB of debug
# information each, which GNU ld takes about three times as long to copy, and the MinGW GNU ld
# took some ten times lld's processor time for each Windows program (a test program 4.3 s
# against 0.35 s). The MinGW g++ does not find lld by -fuse-ld=lld (it looks beside the GNU
# linker it was built with), so its link runs through cmake/mingw-link, which starts ld.lld.
find_program(TBX_LLD ld.lld)
if(NOT TBX_LLD)
  message(FATAL_ERROR "The builds link with lld (ld.lld), which is not installed: "
          "scripts/setup native (or windows) installs it.")
endif()
if(WIN32)
  if(TBX_LLD MATCHES "," OR PROJECT_SOURCE_DIR MATCHES ",")
    message(FATAL_ERROR "g++ -wrapper takes a list split at commas: neither ${TBX_LLD} nor "
            "${PROJECT_SOURCE_DIR} may have one.")
  endif()
  add_link_options("SHELL:-wrapper ${PROJECT_SOURCE_DIR}/cmake/mingw-link,${TBX_LLD}")
  # CMake asks GNU ld whether it keeps a state stack (--push-state), which lld's MinGW driver
  # does not: a whole archive (the product's libraries) ends as lld takes it.
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>"
      "LINKER:--no-whole-archive")
else()
  add_link_options(-fuse-ld=lld)
endif()
if(TBX_SANITIZE)
  set(TBX_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # The checks whose instrumentation of the framework's macro-made code took much of the
  # test programs' compile: scopes of locals, dynamic types, and the checks of each pointer
  # a test's code uses (null, alignment, the object's size, overflow of its arithmetic;
  # the address checks still catch what a wrong pointer reaches). The libraries keep them.
  # They follow the flags above: a later -fsanitize=undefined turns back on each check an
  # earlier -fno-sanitize turned off, and a target's own options come before these.
  target_compile_options(tbx_options INTERFACE ${TBX_SAN_FLAGS}
    "$<$<BOOL:$<TARGET_PROPERTY:TBX_TEST_PROGRAM>>:-fno-sanitize-address-use-after-scope;-fno-sanitize=vptr,null,alignment,object-size,pointer-overflow>")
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
# once per batch instead of once per source. One batch a target (0, what the presets use)
# costs the least: a batch's price is mostly its headers, so a target of 54 sources compiles
# in a third less processor time as one batch than as four of 16, and a changed source
# recompiles about what its batch of 16 cost. The batches follow from the sources alone: a
# target's C++ sources in their order, TBX_UNITY_BATCH to a batch (0: the whole target in
# one), each batch a file of the build folder that includes its sources by their paths in the
# repository. Two sources of a library must therefore not define the same file-local name
# (an anonymous-namespace helper, a static function, a name that a file-scope `using
# namespace` makes ambiguous): the compiler reports such a clash as an error naming both
# definitions. A source that must compile alone gets the source property
# SKIP_UNITY_BUILD_INCLUSION.
# tbx_unity stands in for CMake's own unity build (UNITY_BUILD), which names the sources of a
# batch by their absolute paths: batches, and with them the cache's keys and __FILE__, would
# differ between clones. It can go once the minimum CMake writes relocatable batches.
option(TBX_UNITY "Compile the libraries and test programs in batches of sources" ON)
set(TBX_UNITY_BATCH 0 CACHE STRING "Sources per batch of the batched compiles (0: one batch per target)")
function(tbx_unity target)
  if(NOT TBX_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(count 0)
  set(group 0)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE abs)
    get_source_file_property(alone ${abs} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    # Sources outside the repository or in the build folder (generated) compile alone.
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${abs} NORMALIZE in_tree)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${abs} NORMALIZE in_build)
    if(alone OR NOT in_tree OR in_build)
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(TBX_UNITY_BATCH GREATER 0 AND count GREATER_EQUAL TBX_UNITY_BATCH)
      math(EXPR group "${group} + 1")
      set(count 0)
    endif()
    string(APPEND batch_${group} "#include \"${rel}\"\n")
    list(APPEND members_${group} ${abs})
    math(EXPR count "${count} + 1")
  endforeach()
  if(count EQUAL 0)
    return()
  endif()
  # Batches of an earlier batch size, which no target compiles any more, go.
  file(GLOB old_batches ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_*.cpp)
  foreach(old IN LISTS old_batches)
    cmake_path(GET old FILENAME name)
    if(name MATCHES "^${target}_([0-9]+)\\.cpp$" AND CMAKE_MATCH_1 GREATER group)
      file(REMOVE ${old})
    endif()
  endforeach()
  foreach(n RANGE ${group})
    list(LENGTH members_${n} size)
    if(size LESS 2)
      continue()
    endif()
    # Written only when changed: an unchanged batch is not compiled again.
    set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${n}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: one batch of ${target}.\n${batch_${n}}" @ONLY)
    set_source_files_properties(${members_${n}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${file})
  endforeach()
  # g++ takes a batched source for a header and warns of every test fixture in an anonymous
  # namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# tbx_library(<folder-target> [DEPS ...]) builds every .cpp of the current folder except
# the tests and their support (x_testutil.cpp) into a static library; sources under win32/
# or posix/ join only their build.
# ONLY names the folder's sources to take instead (a folder of which one build needs a part).
function(tbx_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA;ONLY" ${ARGN})
  tbx_defer_timeouts()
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
  list(FILTER srcs EXCLUDE REGEX "_test(util)?\\.cpp$")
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

# The Windows test programs that open windows: run under Wine without a display, these fail
# ("Error creating window"); the containers', molecules', MOL files', calculations' and
# graphics' programs pass there. Only these take the display, one at a time: a program that
# starts to open windows must be named here.
set(TBX_WINDOW_TEST_PROGRAMS tbx_platform_tests tbx_core_tests tbx_gui_vcl_tests
    tbx_gui_controls_tests tbx_gui_winobj_tests tbx_gui_styling_tests tbx_addon_tests)

# Tests that run as ctest entries of their own, "<program>.<part>", each through
# scripts/gtest-run (which fails where its filter selects no test that ran and passed); the
# program's own entry runs the rest. The heavy ones, so that the entries run side by side;
# the add-on loaded and unloaded as the host does, which the optimised build runs too.
# Each row: <program>|<part>|<gtest filter that selects>.
set(TBX_TEST_PARTS
  "tbx_molecule_tests|composed_labels|ShippedExpandRules.ComposedLabelsReadAsTheirGroupsOrAreRefused"
  "tbx_molecule_tests|generated_labels|ShippedExpandRules.GeneratedLabelsReadAsTheirGroupsOrAreRefused"
  "tbx_molecule_tests|hydrogen_twins|MolExpand.ContractedGroupsAreTheirDrawnTwinsOverTheHydrogenTable"
  "tbx_addon_tests|library|HostCalls.*:AddOnLibrary.*"
  "tbx_addon_tests|residue_table|SearchResidueTest.EveryResidueTemplateIsKeyedAndWrittenAsDrawn")

# Every ctest entry has one time-out, TBX_TEST_TIMEOUT, which only catches a hang: a verdict
# must not depend on the share of a processor a test gets, which on a shared machine is not
# the project's to know. The product's own bounds are counted work (core/workbudget.h), and
# CI's run has a limit of its own (docs/ci.md, "Time-outs").
set(TBX_TEST_TIMEOUT 1800)

# At the end of each folder that defines tests (every one calls one of the functions here, the
# root includes this file), every entry the folder defines gets the time-out, whoever added it.
function(tbx_apply_timeouts)
  get_directory_property(tests TESTS)
  foreach(test IN LISTS tests)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${TBX_TEST_TIMEOUT})
  endforeach()
endfunction()
function(tbx_defer_timeouts)
  get_directory_property(done TBX_TIMEOUTS_DEFERRED)
  if(NOT done)
    set_directory_properties(PROPERTIES TBX_TIMEOUTS_DEFERRED ON)
    cmake_language(DEFER CALL tbx_apply_timeouts)
  endif()
endfunction()
tbx_defer_timeouts()

# tbx_tests(<library> [ONLY x_test.cpp ...]) builds every x_test.cpp of the current folder
# (or those named) into one executable. The folder's test support with a source of its own
# (x_testutil.cpp, its header holding the declarations) is compiled once into the library
# <library>_testutil, which the executable links, and so may any other program that asks it
# (a fuzz target's oracle); never the product.
function(tbx_tests lib)
  cmake_parse_arguments(ARG "" "" "ONLY" ${ARGN})
  tbx_defer_timeouts()
  file(GLOB usrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_testutil.cpp)
  if(usrcs)
    add_library(${lib}_testutil STATIC ${usrcs})
    target_link_libraries(${lib}_testutil PUBLIC ${lib})
    tbx_unity(${lib}_testutil)
  endif()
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
  target_link_libraries(${exe} PRIVATE ${lib} tbx_testsupport GTest::gtest)
  if(TARGET ${lib}_testutil)
    target_link_libraries(${exe} PRIVATE ${lib}_testutil)
  endif()
  tbx_unity(${exe})
  # The tests' own code needs no full optimisation (the framework's macros make much code to
  # optimise, for nothing a test measures); the libraries under test keep the build's.
  if(WIN32)
    # -Og: the optimisations that keep a unit small without the costly ones; it compiles the
    # test programs in half the time of -O1. Not -O0: unoptimised, a whole program's unit
    # needs the big object format, whose links took some ten times as long as the compiles saved.
    target_compile_options(${exe} PRIVATE -Og)
  elseif(TBX_BENCH)
    target_compile_options(${exe} PRIVATE -O1)
  endif()
  # The sanitizer build leaves some checks out of the test programs' own code (above).
  set_target_properties(${exe} PROPERTIES TBX_TEST_PROGRAM ON)
  tbx_link_resources(${exe})
  if(NOT WIN32 OR TBX_RUN_WINDOWS_TESTS)
    # The program's heavy parts as entries of their own; its entry runs the rest.
    set(entries ${exe})
    set(apart "")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      set(via --via ${CMAKE_CROSSCOMPILING_EMULATOR} --)
    endif()
    foreach(row IN LISTS TBX_TEST_PARTS)
      string(REPLACE "|" ";" row "${row}")
      list(GET row 0 program)
      if(NOT program STREQUAL exe)
        continue()
      endif()
      list(GET row 1 part)
      list(GET row 2 filter)
      if(filter MATCHES "-")
        message(FATAL_ERROR "TBX_TEST_PARTS: the part ${part} of ${exe} names tests to leave "
                "out (\"${filter}\"): a part's filter only selects")
      endif()
      add_test(NAME ${exe}.${part}
               COMMAND ${PROJECT_SOURCE_DIR}/scripts/gtest-run ${via} $<TARGET_FILE:${exe}>
                       ${filter})
      list(APPEND entries ${exe}.${part})
      list(APPEND apart ${filter})
    endforeach()
    set(rest "")
    if(apart)
      list(JOIN apart ":" apart)
      set(rest "--gtest_filter=-${apart}")
    endif()
    add_test(NAME ${exe} COMMAND ${exe} --gtest_brief=1 ${rest})
    foreach(entry IN LISTS entries)
      if(WIN32)
        # All run between the setting and the check of the user's own settings
        # (addon/CMakeLists.txt).
        set_tests_properties(${entry} PROPERTIES FIXTURES_REQUIRED user_settings)
        if(exe IN_LIST TBX_WINDOW_TEST_PROGRAMS)
          # Window tests of parallel programs share one display, and a window another program
          # activates takes the keyboard focus a dialog test counts on: one program at a time.
          # The others run side by side with them, on the same display all the same: the first
          # Wine program of a session starts its desktop with its own environment, and a
          # desktop started without a display would fail every window after it.
          set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK display)
        endif()
      endif()
    endforeach()
  endif()
endfunction()

# Windows resources live in the linked module itself, so every executable and the DLL
# carry the compiled resource script; the native build embeds the same .res bytes in
# the platform library instead.
function(tbx_link_resources target)
  tbx_defer_timeouts()
  if(WIN32)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:tbx_resources>)
  endif()
endfunction()
