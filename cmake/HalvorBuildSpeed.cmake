# What a build costs: the compiler cache, the linker, precompiled headers and unity builds, the same for every
# build kind (normal, sanitizers, fuzz). Included by the top CMakeLists.txt after the packages are found;
# halvor_speed_up_targets() runs once every folder is read.

# ---- Compiler cache ----------------------------------------------------------------------------------------
# Paths inside the source folder enter the cache key relative to the build folder, and the build folder
# itself does not, so a clone in another folder reuses what this one compiled. Precompiled headers need the
# cache to ignore the macros and time stamps it cannot see through (the header is hashed as it is), and the
# generated header is always newer than the compile that uses it. The settings are the cache's own ones plus
# these, for this build's compiles only.
# The four build kinds (normal, AddressSanitizer, ThreadSanitizer, fuzz) need about HALVOR_CCACHE_SIZE; a
# cache set to less (a new one holds 5 GB) gets that much for this build's compiles, and a larger one keeps
# its size.
set(HALVOR_CCACHE_SIZE 16 CACHE STRING "Gigabytes of compiler cache the build needs (a smaller cache grows to it)")
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_ccache_env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1)
  execute_process(COMMAND "${CCACHE_PROGRAM}" -k sloppiness OUTPUT_VARIABLE _sloppiness
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE " " "" _sloppiness "${_sloppiness}")
  if(_sloppiness)
    string(APPEND _sloppiness ",")
  endif()
  list(APPEND _ccache_env
       "CCACHE_SLOPPINESS=${_sloppiness}pch_defines,time_macros,include_file_mtime,include_file_ctime")
  execute_process(COMMAND "${CCACHE_PROGRAM}" -k max_size OUTPUT_VARIABLE _max_size
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # ccache prints the size with a unit: 5.0G, 500.0M, 1.0T (a plain number counts in kilobytes).
  set(_gigabytes 0)
  if(_max_size MATCHES "^([0-9]+)(\\.[0-9]+)?([kKMGT]?)i?B?$")
    set(_number ${CMAKE_MATCH_1})
    set(_unit ${CMAKE_MATCH_3})
    if(_unit STREQUAL "T")
      math(EXPR _gigabytes "${_number} * 1024")
    elseif(_unit STREQUAL "G")
      set(_gigabytes ${_number})
    endif()
  endif()
  # A size of 0 means no limit.
  if(NOT _max_size MATCHES "^0(\\.0)?[kKMGT]?i?B?$" AND _gigabytes LESS HALVOR_CCACHE_SIZE)
    list(APPEND _ccache_env "CCACHE_MAXSIZE=${HALVOR_CCACHE_SIZE}G")
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env ${_ccache_env} "${CCACHE_PROGRAM}")
endif()

# ---- Linker ------------------------------------------------------------------------------------------------
# lld links the few hundred test programs several times faster than the default linker.
option(HALVOR_LLD "Link with lld when it is installed" ON)
if(HALVOR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld HALVOR_HAVE_LLD)
  if(HALVOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ---- Qt's test library -------------------------------------------------------------------------------------
# Qt's test library defines each program's source and build folder as macros. No test uses them (they serve
# QFINDTESTDATA), and as absolute paths they made every test's compile differ between clones, so a clone in
# another folder found nothing in the compiler cache.
get_target_property(_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_test_definitions}")

# ---- Precompiled headers -----------------------------------------------------------------------------------
# One set, built once in a small target of its own and reused by every library on Qt's widgets: the standard
# library's and Qt's headers most sources include. On by default with clang, whose set loads quickly: a
# library then compiles in about 30 % less CPU time. Off by default with g++: on the project's machines
# (virtual ones, where a page fault is dear) loading g++'s set, some 230 MB with debug information, takes
# about 5 CPU-seconds, while parsing the same headers takes about 6, and the libraries' unity batches parse
# their headers once a batch anyway. -DHALVOR_PCH=ON or OFF chooses.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_pch_default ON)
else()
  set(_pch_default OFF)
endif()
option(HALVOR_PCH "Build the libraries with precompiled headers" ${_pch_default})
set(HALVOR_PCH_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory> <optional>
    <string> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash>
    <QList> <QLocale> <QObject> <QPointer> <QRegularExpression> <QSaveFile> <QSet> <QString> <QStringList>
    <QTemporaryDir> <QThread> <QTimer> <QVariant>
    <QImage> <QKeyEvent> <QMouseEvent> <QPainter>
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFormLayout> <QHBoxLayout> <QHeaderView> <QLabel>
    <QLineEdit> <QListWidget> <QPlainTextEdit> <QPushButton> <QScrollBar> <QTabWidget> <QTableWidget>
    <QVBoxLayout> <QWidget>)
# _halvor_pch_target(<name> <options...>): a target that holds the set, compiled with <options>.
function(_halvor_pch_target name)
  set(source "${CMAKE_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Holds the precompiled headers other targets reuse.\n")
  add_library(${name} STATIC "${source}")
  target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(${name} PRIVATE ${HALVOR_PCH_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF HALVOR_PCH_HOLDER ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The header carries no time stamp, so a cached copy serves a clone whose files are newer.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  if(ARGN)
    target_compile_options(${name} PRIVATE ${ARGN})
  endif()
endfunction()
if(HALVOR_PCH)
  _halvor_pch_target(halvor_pch)
  # The fuzz build's libraries with libFuzzer's coverage (HALVOR_FUZZ_COVERAGE, set by tests/fuzz) need a
  # set compiled with it too: clang refuses a set whose coverage differs from the source's.
  if(HALVOR_FUZZ)
    _halvor_pch_target(halvor_pch_fuzz -fsanitize=fuzzer-no-link)
  endif()
endif()

# ---- Test programs ----------------------------------------------------------------------------------------
option(HALVOR_TESTS_O0 "Compile the test programs' own sources without optimisation" ON)

# ---- Unity builds ------------------------------------------------------------------------------------------
# Each library, and each test folder's program (halvor_tests in cmake/HalvorLibrary.cmake), compiles its
# sources in batches of HALVOR_UNITY_BATCH files, so the headers they share are read once a batch. A source
# whose file-local names clash with another's is left out by its folder's CMakeLists.txt:
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
option(HALVOR_UNITY "Build the libraries and the test folders' programs as unity builds" ON)
set(HALVOR_UNITY_BATCH 12 CACHE STRING "Sources per unity batch")

# _halvor_reaches(<target> <wanted> <out>): whether <target> links <wanted>, directly or through the
# project's own libraries.
function(_halvor_reaches target wanted out)
  set(queue ${target})
  set(seen)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(NOT imported)
      get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND links ${interface})
      endif()
    endif()
    foreach(l IN LISTS links)
      # $<LINK_ONLY:x> is how a static library passes on its private libraries.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(NOT l MATCHES "^\\$<")
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# _halvor_needs_moc(<target> <out>): whether a source of <target> declares a Qt object, so that moc must see
# it. A test program's own file rarely does, and without moc it saves a code generator run and a compile.
function(_halvor_needs_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(found FALSE)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|h)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${folder}/${src}")
    endif()
    if(EXISTS "${src}")
      file(STRINGS "${src}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(hits)
        set(found TRUE)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# _halvor_speed_up_folder(<folder>): for the targets of <folder> and the folders below it, moc only for the
# programs that need it, and precompiled headers and unity builds for the libraries: a library on Qt's
# widgets reuses the set, and one of more than one source is a unity build.
function(_halvor_speed_up_folder folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      _halvor_needs_moc(${t} needs_moc)
      if(NOT needs_moc)
        set_target_properties(${t} PROPERTIES AUTOMOC OFF)
      endif()
      # The test programs' own sources are compiled without optimisation: they are most of what a build
      # compiles, and at -O0 they compile in well under half the time, while the code they test (the
      # libraries, the emulator) keeps its build's level. The libFuzzer programs keep it too.
      get_target_property(folder ${t} SOURCE_DIR)
      get_target_property(fuzzer ${t} HALVOR_FUZZ_COVERAGE)
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${folder}")
      if(HALVOR_TESTS_O0 AND relative MATCHES "^tests(/|$)" AND NOT fuzzer)
        target_compile_options(${t} PRIVATE -O0)
      endif()
      continue()
    endif()
    get_target_property(stand_in ${t} HALVOR_TEST_STAND_IN)
    get_target_property(holder ${t} HALVOR_PCH_HOLDER)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$" OR holder OR stand_in)
      continue()
    endif()
    if(HALVOR_PCH AND type MATCHES "LIBRARY$")
      _halvor_reaches(${t} Qt6::Widgets on_widgets)
      if(on_widgets)
        get_target_property(covered ${t} HALVOR_FUZZ_COVERAGE)
        if(covered)
          set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM halvor_pch_fuzz)
        else()
          set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM halvor_pch)
        endif()
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
          # Lets the compiler cache preprocess a source that uses the header, when it has to.
          target_compile_options(${t} PRIVATE -fpch-preprocess)
        endif()
      endif()
    endif()
    if(HALVOR_UNITY AND type MATCHES "LIBRARY$")
      get_target_property(sources ${t} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources count)
      if(count GREATER 1)
        set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HALVOR_UNITY_BATCH})
      endif()
    endif()
  endforeach()
  get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(f IN LISTS folders)
    _halvor_speed_up_folder("${f}")
  endforeach()
endfunction()

function(halvor_speed_up_targets)
  _halvor_speed_up_folder("${CMAKE_SOURCE_DIR}")
endfunction()
