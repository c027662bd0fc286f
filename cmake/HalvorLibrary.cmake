# One static library per source folder: every .cpp of the folder (and its .qrc files) belongs to it.
# halvor_library(<target> DEPS <libraries...>)
function(halvor_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# halvor_exact_leak_stacks(<test>...): in the AddressSanitizer build, these tests record each allocation's
# stack with the exact unwinder. The fast one, which scripts/test-sanitized.sh uses otherwise (the exact one
# makes every allocation several times dearer), stops at Qt's first frame, and these tests leave the blocks of
# Qt's own frames that scripts/sanitizers/lsan.supp matches by a Qt function further down the stack.
function(halvor_exact_leak_stacks)
  if(HALVOR_FUZZ OR HALVOR_SANITIZE MATCHES "address")
    set_tests_properties(${ARGN} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
  endif()
endfunction()

# halvor_display_tests(<screen> <test>...): real-display tests on the X display of that screen ("small"
# 800x600 or "large" 1920x1080, both started by scripts/test.sh). They start before the other tests, since
# each display runs its real-display tests one after another, and one program at a time runs on a display:
# two would take each other's focus and screenshots. The longest of them takes about three minutes on a machine
# loaded to twice its cores; the time limit only ends one that hangs.
function(halvor_display_tests screen)
  set_tests_properties(${ARGN} PROPERTIES
    ENVIRONMENT "HALVOR_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    LABELS gui TIMEOUT 1200 COST 100
    RESOURCE_LOCK gui_display_${screen})
endfunction()

# The tests of one folder: tests/<area>/<folder>/*.cpp (the files found when cmake runs). Each test file may
# run for 1500 s: the longest take about a minute on a loaded machine and several times that under
# AddressSanitizer; the limit only ends one that hangs.
# halvor_tests(<prefix> DEPS <libraries...> [OWN_PROGRAM <files...>])
#
# All files of the folder form one program, <prefix>_tests, compiled in unity batches of HALVOR_UNITY_BATCH
# files (see cmake/HalvorBuildSpeed.cmake), so the standard, Qt and GoogleTest headers are parsed once a batch
# instead of once a file. Each file stays a ctest entry of its own, <prefix>_<file name>, as when every file
# was a program: that program run with a --gtest_filter of the file's GoogleTest suites, found in the file
# when cmake runs (TEST, TEST_F, TEST_P, TYPED_TEST and TYPED_TEST_P). A suite that two files of the folder
# share is selected test by test. The test main (tests/support/main.cpp) fails an entry whose filter misses a
# test of its file or runs one of another file, so a test the filter does not see cannot pass unnoticed.
#
# <prefix>_<file name> is also a build target: building it builds the folder's program, and the per-file
# lines a folder's CMakeLists.txt may hold after halvor_tests keep working:
#   target_link_libraries(<prefix>_test_X PRIVATE lib)   links lib into the folder's program;
#   target_compile_definitions(<prefix>_test_X PRIVATE D) defines D for test_X.cpp only, which then compiles
#                                                         on its own, outside the batches;
#   add_dependencies(<prefix>_test_X other)              builds other before the folder's program.
# Other target properties set on <prefix>_test_X are not carried over.
#
# Files compiled together share their file-local names: a file whose anonymous-namespace or static names,
# using-directives or macros clash with another file's is left out of the batches (it then compiles on its
# own, still in the folder's program) by the folder's CMakeLists.txt, after halvor_tests:
#   set_source_files_properties(test_X.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# (A compile error that names a file-local name of another file, a redefinition or an ambiguous reference, is
# the sign.) Names outside an anonymous namespace are shared by the whole program even then: a PrintTo that
# GoogleTest must find next to a Qt type is defined once, inline, in a header (tests/support/TestSupport.h
# has the one for QString).
# A file that changes the whole process before main (an environment variable, a registration every other test
# would see) keeps a program of its own, <prefix>_test_X, as before: name it after OWN_PROGRAM.
function(halvor_tests prefix)
  cmake_parse_arguments(ARG "" "" "DEPS;OWN_PROGRAM" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(environment "QT_QPA_PLATFORM=offscreen;HALVOR_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  set(program ${prefix}_tests)
  set(shared)
  foreach(src IN LISTS tests)
    get_filename_component(file "${src}" NAME)
    if(file IN_LIST ARG_OWN_PROGRAM)
      get_filename_component(name "${src}" NAME_WE)
      add_executable(${prefix}_${name} "${src}")
      target_link_libraries(${prefix}_${name} PRIVATE test_support ${ARG_DEPS})
      add_test(NAME ${prefix}_${name} COMMAND ${prefix}_${name})
      set_tests_properties(${prefix}_${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1500)
    else()
      list(APPEND shared "${src}")
    endif()
  endforeach()
  if(NOT shared)
    return()
  endif()

  add_executable(${program} ${shared})
  target_link_libraries(${program} PRIVATE test_support ${ARG_DEPS})
  if(HALVOR_UNITY)
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HALVOR_UNITY_BATCH})
    # A test's class derives from its file's fixture in an anonymous namespace; gcc warns about that once the
    # file is included by a batch, where it is no longer the main file. Each batch still holds one definition.
    target_compile_options(${program} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()

  # The suites of each file, and how many files name each one.
  set(keys)
  foreach(src IN LISTS shared)
    get_filename_component(name "${src}" NAME_WE)
    _halvor_test_names("${src}" found)
    set(_names_${name} "${found}")
    set(seen)
    foreach(entry IN LISTS found)
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 kind)
      list(GET parts 1 suite)
      if(NOT "${kind}|${suite}" IN_LIST seen)
        list(APPEND seen "${kind}|${suite}")
        list(APPEND keys "${kind}|${suite}")
      endif()
    endforeach()
  endforeach()

  set(stand_ins)
  foreach(src IN LISTS shared)
    get_filename_component(name "${src}" NAME_WE)
    get_filename_component(file "${src}" NAME)
    set(target ${prefix}_${name})
    if(NOT _names_${name})
      message(FATAL_ERROR "${src}: no GoogleTest test found (TEST, TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P); "
                          "a test folder holds test files only")
    endif()
    # A filter of the file's suites, and of single tests where another file names the same suite.
    set(patterns)
    foreach(entry IN LISTS _names_${name})
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 kind)
      list(GET parts 1 suite)
      list(GET parts 2 test)
      set(same ${keys})
      list(FILTER same INCLUDE REGEX "^${kind}\\|${suite}$")
      list(LENGTH same files_naming_it)
      if(files_naming_it GREATER 1)
        set(test_part ".${test}")
      else()
        set(test_part ".*")
      endif()
      if(kind STREQUAL "plain")
        set(pattern "${suite}${test_part}")
      elseif(kind STREQUAL "param")
        set(pattern "*/${suite}${test_part}")
        if(files_naming_it GREATER 1)
          string(APPEND pattern "/*")
        endif()
      elseif(kind STREQUAL "typed")
        set(pattern "${suite}/*${test_part}")
      else()
        set(pattern "*/${suite}/*${test_part}")
      endif()
      if(NOT pattern IN_LIST patterns)
        list(APPEND patterns "${pattern}")
      endif()
    endforeach()
    list(JOIN patterns ":" filter)
    add_test(NAME ${target} COMMAND ${program} "--gtest_filter=${filter}" "--halvor_test_source=${file}")
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1500)

    # The file's build target: an empty object library that builds the folder's program and collects the
    # per-file lines, carried over to the program once the folder's CMakeLists.txt is read.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/halvor_tests/${target}.cpp")
    if(NOT EXISTS "${empty}")
      file(WRITE "${empty}" "// Stands for ${file} of ${program}; compiles to nothing.\n")
    endif()
    add_library(${target} OBJECT "${empty}")
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON AUTOMOC OFF AUTORCC OFF AUTOUIC OFF
                                               HALVOR_TEST_STAND_IN ON)
    add_dependencies(${target} ${program})
    list(APPEND stand_ins "${target}|${src}")
  endforeach()
  set_property(TARGET ${program} PROPERTY HALVOR_TEST_FILES "${stand_ins}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _halvor_tests_carry_over [[${program}]])")
endfunction()

# _halvor_tests_carry_over(<program>): what the folder's CMakeLists.txt set on each file's target after
# halvor_tests, moved to the folder's program (links, dependencies) or to the file (definitions).
function(_halvor_tests_carry_over program)
  get_target_property(stand_ins ${program} HALVOR_TEST_FILES)
  foreach(entry IN LISTS stand_ins)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 src)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      target_link_libraries(${program} PRIVATE ${links})
    endif()
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(definitions)
      set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS ${definitions})
    endif()
    get_target_property(dependencies ${target} MANUALLY_ADDED_DEPENDENCIES)
    if(dependencies)
      list(REMOVE_ITEM dependencies ${program})
      if(dependencies)
        add_dependencies(${program} ${dependencies})
      endif()
    endif()
  endforeach()
endfunction()

# _halvor_test_names(<file> <out>): the GoogleTest tests a file defines, as kind|suite|test, where kind is
# plain (TEST, TEST_F), param (TEST_P), typed (TYPED_TEST) or typed_param (TYPED_TEST_P).
function(_halvor_test_names src out)
  file(READ "${src}" text)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(space "[ \t\r\n]*")
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  string(REGEX MATCHALL "[^A-Za-z0-9_](TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)${space}\\(${space}${id}${space},${space}${id}"
         hits "\n${text}")
  set(found)
  foreach(hit IN LISTS hits)
    string(REGEX MATCH "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)${space}\\(${space}(${id})${space},${space}(${id})"
           parsed "${hit}")
    set(macro ${CMAKE_MATCH_1})
    set(suite ${CMAKE_MATCH_2})
    set(test ${CMAKE_MATCH_3})
    if(macro STREQUAL "TEST_P")
      set(kind param)
    elseif(macro STREQUAL "TYPED_TEST")
      set(kind typed)
    elseif(macro STREQUAL "TYPED_TEST_P")
      set(kind typed_param)
    else()
      set(kind plain)
    endif()
    list(APPEND found "${kind}|${suite}|${test}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# halvor_unity_last(<target> <files...>): compiles <files> in the unity batches of <target> after its other
# sources. A using-directive at file scope reaches every file after it in a batch; files that share one (the
# console's frames, which all say `using namespace console;`) can then go last, where they reach only one
# another, instead of compiling on their own. <target> may be a library of halvor_library or a test
# folder's program (<prefix>_tests).
function(halvor_unity_last target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(last)
  foreach(file IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${folder}/${file}")
    endif()
    if(NOT file IN_LIST sources)
      message(FATAL_ERROR "halvor_unity_last: ${file} is not a source of ${target}")
    endif()
    list(APPEND last "${file}")
  endforeach()
  list(REMOVE_ITEM sources ${last})
  set_property(TARGET ${target} PROPERTY SOURCES ${sources} ${last})
endfunction()
