# Helpers that declare the project's targets. Sources are gathered from the folder
# (tests/, bench/, resources/, fuzz/ and helpers/, the helper programs, excluded), so adding a
# file needs no CMake edit.

include(GoogleTest)

# Precompiled headers: every target parses the standard headers nearly all of its sources
# include (in C++20 <memory>, <functional> and <algorithm> alone are some 40,000 lines) once, in
# its precompiled header, instead of once per source; test programs add GoogleTest, and a target
# whose sources nearly all include one large project header (the framework's
# "platform/mfc/Afx.h") names it too. Loading a precompiled header costs about as much as parsing
# a few thousand lines, so only headers most sources of the target include belong there.
#
# A precompiled header is rebuilt with different bytes every time (the compiler's output is not
# reproducible), so with ccache every source of a target that uses one misses the cache once its
# header is rebuilt; -DVELMORA_PCH=OFF suits several checkouts sharing one warm cache.
set(VELMORA_PCH_STD <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <string>
    <string_view> <unordered_map> <vector>)

# Targets whose precompiled header holds system headers only (the standard ones, GoogleTest) share
# it: the first target of a kind builds it in a small target of its own, velmora_pch_<key>, which
# every target of that kind reuses. A kind is the header list, position-independent code for a
# library or a program (-fPIC or -fPIE: the compiler refuses a header precompiled with the other),
# and the definitions and options the target's links bring (a library's _FILE_OFFSET_BITS changes
# what the C library's headers declare), read where the target is declared (imported targets are
# seen in their own folder only). A header is still checked where it is used: the compiler skips
# one that does not fit and parses the headers themselves (-Winvalid-pch warns).
# A project header can depend on the target's own definitions, so a target that names one
# precompiles its own header.

# _velmora_usage(<defs-var> <opts-var> <link items...>): the compile definitions and options the
# given link items bring, through their interface links (private links of static libraries,
# $<LINK_ONLY:...>, bring none). A deliverable records what its interface links bring where it is
# declared (VELMORA_USAGE_DEFS/OPTS), since a target of another folder may not see the imported
# targets behind it.
function(_velmora_usage out_defs out_opts)
  set(todo ${ARGN})
  set(seen)
  set(defs)
  set(opts)
  while(todo)
    list(POP_FRONT todo item)
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    foreach(prop defs:INTERFACE_COMPILE_DEFINITIONS opts:INTERFACE_COMPILE_OPTIONS
                 todo:INTERFACE_LINK_LIBRARIES defs:VELMORA_USAGE_DEFS opts:VELMORA_USAGE_OPTS)
      string(REPLACE ":" ";" prop ${prop})
      list(GET prop 0 var)
      list(GET prop 1 name)
      get_target_property(value ${item} ${name})
      if(value)
        list(APPEND ${var} ${value})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES defs)
  list(REMOVE_DUPLICATES opts)
  set(${out_defs} ${defs} PARENT_SCOPE)
  set(${out_opts} ${opts} PARENT_SCOPE)
endfunction()

# _velmora_shared_pch(<target> <header>...)
function(_velmora_shared_pch target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(pic -fPIE)
  else()
    set(pic -fPIC)
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  _velmora_usage(defs opts ${links})
  string(MD5 key "${pic}|${ARGN}|${defs}|${opts}")
  string(SUBSTRING ${key} 0 10 key)
  set(donor velmora_pch_${key})
  if(NOT TARGET ${donor})
    set(src ${PROJECT_BINARY_DIR}/pch/${donor}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the precompiled header other targets reuse.\n")
    add_library(${donor} OBJECT ${src})
    set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_definitions(${donor} PRIVATE ${defs})
    target_compile_options(${donor} PRIVATE ${pic} ${opts})
    target_precompile_headers(${donor} PRIVATE ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# velmora_precompile(<target> [<header>...]): the standard headers above and the given ones:
# project headers as "platform/mfc/Afx.h", system ones as <gtest/gtest.h>; for targets of C++
# sources only.
function(velmora_precompile target)
  if(NOT VELMORA_PCH)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.c$")
  if(srcs)
    return()
  endif()
  set(headers)
  set(own_header OFF)
  foreach(h IN LISTS VELMORA_PCH_STD ARGN)
    if(h MATCHES "^<")
      list(APPEND headers ${h})
    else()
      list(APPEND headers "\"${h}\"")
      set(own_header ON)
    endif()
  endforeach()
  if(own_header)
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    _velmora_shared_pch(${target} ${headers})
  endif()
endfunction()

# _velmora_sources(<out-var> <dir> [RECURSE])
function(_velmora_sources out dir)
  cmake_parse_arguments(A "RECURSE" "" "" ${ARGN})
  # The folders are matched in paths under the checkout, so a checkout that itself sits in a
  # folder named like one of them (…/fuzz/, …/tests/) still finds its sources.
  if(A_RECURSE)
    file(GLOB_RECURSE srcs RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  else()
    file(GLOB srcs RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  endif()
  list(FILTER srcs EXCLUDE REGEX "(^|/)(tests|bench|resources|fuzz|helpers)/")
  list(TRANSFORM srcs PREPEND ${PROJECT_SOURCE_DIR}/)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# velmora_deliverable(<target> KIND SHARED|PLUGIN|PROGRAM|OBJECT|STATIC
#                     [DIR <folder>] [NOT_RECURSIVE] [LINKS <targets...>] [PRIVATE_LINKS <targets...>]
#                     [PCH <headers...>] [UNITY [SEPARATE <sources...>]])
#   SHARED  shared library linked by other deliverables
#   PLUGIN  module loaded by name at run time (no "lib" prefix: <target>.so)
#   PROGRAM executable
#   OBJECT/STATIC  shared source folder compiled into two deliverables
# UNITY compiles the C++ sources in batches as the test programs do (see below): a library's
# source is a few hundred lines behind tens of thousands of lines of headers, which a batch parses
# once for eight sources. The same rules hold: sources (relative to <folder>) that define a
# file-local name another source of the target defines too, or that need compile properties of
# their own, are listed as SEPARATE.
function(velmora_deliverable target)
  cmake_parse_arguments(A "NOT_RECURSIVE;UNITY" "KIND;DIR" "LINKS;PRIVATE_LINKS;PCH;SEPARATE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(A_NOT_RECURSIVE)
    _velmora_sources(srcs ${A_DIR})
  else()
    _velmora_sources(srcs ${A_DIR} RECURSE)
  endif()
  if(NOT srcs)
    message(STATUS "${target}: no sources yet, not built")
    return()
  endif()
  if(A_KIND STREQUAL "SHARED")
    add_library(${target} SHARED ${srcs})
  elseif(A_KIND STREQUAL "PLUGIN")
    add_library(${target} MODULE ${srcs})
    set_target_properties(${target} PROPERTIES PREFIX "")
  elseif(A_KIND STREQUAL "PROGRAM")
    add_executable(${target} ${srcs})
  elseif(A_KIND STREQUAL "OBJECT" OR A_KIND STREQUAL "STATIC")
    add_library(${target} STATIC ${srcs})
  else()
    message(FATAL_ERROR "velmora_deliverable(${target}): unknown KIND '${A_KIND}'")
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  _velmora_usage(defs opts ${interface_links})
  set_target_properties(${target} PROPERTIES VELMORA_USAGE_DEFS "${defs}" VELMORA_USAGE_OPTS "${opts}")
  velmora_precompile(${target} ${A_PCH})
  if(A_UNITY AND VELMORA_UNITY)
    # A type in a source's anonymous namespace is, in a batch, one in an included file: GCC would
    # warn about every class of the source that holds one.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set(batched ${srcs})
    list(FILTER batched INCLUDE REGEX "\\.cpp$")
    list(TRANSFORM A_SEPARATE PREPEND ${A_DIR}/)
    if(A_SEPARATE)
      list(REMOVE_ITEM batched ${A_SEPARATE})
    endif()
    _velmora_unity(${target} ${batched})
  endif()
  velmora_fuzz_targets(${target} DIR ${A_DIR}/fuzz)
endfunction()

# velmora_fuzz_targets(<library> [DIR <folder>])
# With -DVELMORA_FUZZ=ON, every <folder>/<Name>Fuzz.cpp (default: the calling folder's fuzz/)
# becomes a libFuzzer program `<name>_fuzz` linked against <library>, and joins the target
# `fuzz`. Deliverables call it for their own fuzz/ folder, so a new target needs no CMake edit.
function(velmora_fuzz_targets library)
  cmake_parse_arguments(A "" "DIR" "" ${ARGN})
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*Fuzz.cpp)
  foreach(src IN LISTS srcs)
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "Fuzz$" "" name ${name})
    string(TOLOWER ${name} name)
    set(fuzzer ${name}_fuzz)
    if(TARGET ${fuzzer})
      message(FATAL_ERROR "two fuzz targets are named ${fuzzer} (${src})")
    endif()
    add_executable(${fuzzer} ${src})
    target_include_directories(${fuzzer} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${fuzzer} PRIVATE ${library})
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz ${fuzzer})
  endforeach()
endfunction()

# Test programs compile their sources together (a unity build: one compiler run per batch of
# VELMORA_UNITY_BATCH sources in file-name order; 0 puts all of a program's sources in one batch).
# A test source is mostly GoogleTest macros over the project's headers; a batch parses those
# headers and emits the inline and template code its sources share once instead of once per
# source. Batches of 8 (the default) keep every compiler run short and small, so a test program
# spreads over the cores and no single compile nears 90 s (a sanitized batch of a whole program
# took over 16 CPU-minutes and 6.6 GB), and an edit of one test source recompiles only its batch.
# The sources of a batch share one translation unit, so two sources of a test program must not
# both define a file-local name (in an anonymous namespace or static) or bring in names the other
# then finds twice (using-directives of test helper namespaces); a source that does is listed as
# SEPARATE and compiled on its own, as are the generated resource sources.
#
# The batch sources are written here rather than by CMake's own unity build, which includes each
# source by its absolute path: a batch would then differ in every checkout, and a clean clone
# would miss the compiler cache for every test batch. Ours include the sources by their path in
# the repository (found through the repository root on the include path), so a batch reads the
# same wherever the tree is checked out.
# The sanitizers' instrumentation of the tests' large bodies doubles a batch's cost or more, so a
# sanitizer build batches four sources (a batch of eight took up to 113 CPU-s there).
option(VELMORA_UNITY "Compile the sources of each test program, and of the libraries that ask for it, in batches (unity build)" ON)
if(VELMORA_SANITIZE OR VELMORA_TSAN OR VELMORA_FUZZ)
  set(VELMORA_UNITY_BATCH 4 CACHE STRING "Sources per compiler run of a unity build (0: all)")
else()
  set(VELMORA_UNITY_BATCH 8 CACHE STRING "Sources per compiler run of a unity build (0: all)")
endif()

# _velmora_unity(<target> [GROUP <name>] <sources...>): compiles the given sources of <target> in
# batches. The batches of a GROUP are a set of their own (unity_<name>_<n>.cpp), so a source added
# to or removed from the group shifts only the group's batches, never the target's main ones.
function(_velmora_unity target)
  set(srcs ${ARGN})
  set(prefix unity_)
  if(ARGV1 STREQUAL "GROUP")
    list(POP_FRONT srcs keyword group)
    set(prefix unity_${group}_)
  endif()
  set(all ${srcs})
  set(batch)
  set(index 0)
  set(count 0)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  while(srcs)
    list(POP_FRONT srcs src)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(APPEND batch "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(NOT srcs OR (VELMORA_UNITY_BATCH GREATER 0 AND count EQUAL VELMORA_UNITY_BATCH))
      # Written only when its text changes, so an unchanged batch is not rebuilt.
      file(CONFIGURE OUTPUT ${dir}/${prefix}${index}.cpp CONTENT "// Generated: one batch of ${target}.\n${batch}" @ONLY)
      target_sources(${target} PRIVATE ${dir}/${prefix}${index}.cpp)
      math(EXPR index "${index} + 1")
      set(batch)
      set(count 0)
    endif()
  endwhile()
  if(all)
    set_source_files_properties(${all} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
endfunction()

# velmora_unity_group(<target> <group> [DIR <folder>] SOURCES <sources...>)
# Batches sources of <target> (relative to <folder>, by default the calling folder's tests/) that
# the target leaves out of its main batches (SEPARATE) among themselves, in file-name order, in a
# batch set of their own: a family of sources that grows on its own keeps the other batches, and
# their compiler cache entries, as they are. Without a unity build the sources stay as they were.
function(velmora_unity_group target group)
  cmake_parse_arguments(A "" "DIR" "SOURCES" ${ARGN})
  if(NOT VELMORA_UNITY OR NOT TARGET ${target} OR NOT A_SOURCES)
    return()
  endif()
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  list(TRANSFORM A_SOURCES PREPEND ${A_DIR}/)
  list(SORT A_SOURCES)
  list(REMOVE_DUPLICATES A_SOURCES)
  _velmora_unity(${target} GROUP ${group} ${A_SOURCES})
endfunction()

# velmora_add_test(<name> [TIMEOUT <s>] [ENVIRONMENT <VAR=value...>] [PROPERTIES <prop value...>]
#                  COMMAND <program> [arguments...])
# Registers one CTest entry that runs through scripts/run-test: the entry gets a temporary folder
# (TMPDIR) and a session (VELMORA_SESSION) of its own, removed when it ends, so entries share no
# files, named objects or sockets and a test program can run twice at once. The time limit is
# the entry's own (default 120 s, about five times what the entry takes on two cores; five times
# that again in the sanitizer builds). Programs an entry shows on its own X server draw through
# SDL's software renderer: the server has no graphics card, and its GL is an emulation that
# starts a thread per core in every program and took a third of an X test's processor time.
function(velmora_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "ENVIRONMENT;PROPERTIES;COMMAND" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # The sanitizers run a program several times slower; their builds give each entry that much more.
  if(VELMORA_SANITIZE OR VELMORA_TSAN OR VELMORA_FUZZ)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 5")
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test ${name} ${A_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "VELMORA_BUILD_BIN=${CMAKE_BINARY_DIR}/bin;SDL_RENDER_DRIVER=software;SDL_FRAMEBUFFER_ACCELERATION=0;${A_ENVIRONMENT}"
    ${A_PROPERTIES})
endfunction()

# velmora_tests(<target> [DIR <folder>] [LINKS <targets...>] [ENVIRONMENT <VAR=value...>]
#               [PCH <headers...>] [SEPARATE <sources...>] [EXCLUDE <sub-folders...>]
#               [SHARDS <n>] [TIMEOUT <s>])
# Builds one GoogleTest executable from <folder>/*.cpp and registers it with CTest. SEPARATE names
# sources (relative to <folder>) compiled outside the batches; EXCLUDE names sub-folders whose
# sources are not the program's own (a test-support library built apart, for instance). SHARDS
# splits a long program into <n> CTest entries (<target>.1 ... <target>.<n>, GoogleTest's own
# sharding), which `ctest -j` runs side by side; TIMEOUT is each entry's limit.
function(velmora_tests target)
  cmake_parse_arguments(A "" "DIR;TIMEOUT;SHARDS" "LINKS;ENVIRONMENT;PCH;SEPARATE;EXCLUDE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB_RECURSE srcs RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "(^|/)(data|bench|framedemo|xvfb)/")
  list(TRANSFORM srcs PREPEND ${PROJECT_SOURCE_DIR}/)
  foreach(sub IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${A_DIR}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_LINKS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE VELMORA_TEST_DATA="${A_DIR}/data")
  # The code under test keeps the build's optimisation; the tests' own code (GoogleTest macros
  # around calls into it) is optimised lightly, which spares about a third of a test batch's
  # compile time and costs the tests' run time next to nothing.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  velmora_precompile(${target} <gtest/gtest.h> ${A_PCH})
  if(VELMORA_UNITY)
    # A fixture in a source's anonymous namespace is, in a batch, one in an included file: GCC
    # would warn about every test derived from it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    list(TRANSFORM A_SEPARATE PREPEND ${A_DIR}/)
    set(batched ${srcs})
    if(A_SEPARATE)
      list(REMOVE_ITEM batched ${A_SEPARATE})
    endif()
    _velmora_unity(${target} ${batched})
  endif()
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    velmora_add_test(${target} TIMEOUT ${A_TIMEOUT} ENVIRONMENT ${A_ENVIRONMENT}
      COMMAND $<TARGET_FILE:${target}> --gtest_brief=1)
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    velmora_add_test(${target}.${number} TIMEOUT ${A_TIMEOUT}
      ENVIRONMENT GTEST_TOTAL_SHARDS=${A_SHARDS} GTEST_SHARD_INDEX=${index} ${A_ENVIRONMENT}
      COMMAND $<TARGET_FILE:${target}> --gtest_brief=1)
  endforeach()
endfunction()

# velmora_bench(<target> [DIR <folder>] [LINKS <targets...>]): built, never run by the tests.
function(velmora_bench target)
  cmake_parse_arguments(A "" "DIR" "LINKS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    return()
  endif()
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/bench)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_LINKS} benchmark::benchmark benchmark::benchmark_main)
  velmora_precompile(${target})
endfunction()

# velmora_paths_out_of_command_lines(): the compile definitions that name a file or folder of this
# checkout or its build (test data, fixtures built beside the tests, helper programs) leave the
# compiler's command line for a header of the target's own, which the target's sources get
# through -include. There each path is written relative to the folder of the program it runs in
# and resolved against that folder (/proc/self/exe) when used, so the header, like the command
# line, is the same in every checkout whose build folder sits in the same place under it: a clean
# clone elsewhere hits the compiler cache for every source, including those that use a path.
# A path definition is used as a C string (char, or wchar_t for L"..."), valid to the end of the
# expression that names it; it cannot be joined to a literal by juxtaposition. Called once, after
# every folder has declared its targets.
function(velmora_paths_out_of_command_lines)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      _velmora_move_paths(${target})
    endforeach()
  endwhile()
endfunction()

function(_velmora_move_paths target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
    return()
  endif()
  get_target_property(defs ${target} COMPILE_DEFINITIONS)
  if(NOT defs)
    return()
  endif()
  # Libraries with a path are test support linked into the test programs of bin/.
  if(type STREQUAL "EXECUTABLE")
    set(base "$<TARGET_FILE_DIR:${target}>")
  else()
    set(base "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  endif()
  set(kept)
  set(header)
  foreach(def IN LISTS defs)
    string(FIND "${def}" "${PROJECT_SOURCE_DIR}" in_source)
    string(FIND "${def}" "${PROJECT_BINARY_DIR}" in_build)
    string(FIND "${def}" "$<TARGET_FILE:" built_file)
    if(def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(L?)\"(.*)\"$" AND
       (in_source GREATER -1 OR in_build GREATER -1 OR built_file GREATER -1))
      set(resolve Resolve)
      if(CMAKE_MATCH_2)
        set(resolve ResolveWide)
      endif()
      string(APPEND header
        "#define ${CMAKE_MATCH_1} velmora_build_paths::${resolve}(\"$<PATH:RELATIVE_PATH,${CMAKE_MATCH_3},${base}>\").c_str()\n")
    else()
      list(APPEND kept "${def}")
    endif()
  endforeach()
  if(NOT header)
    return()
  endif()
  set(file ${PROJECT_BINARY_DIR}/paths/${target}.h)
  file(GENERATE OUTPUT ${file} CONTENT "// Generated: the paths ${target} is built with, relative to the folder of the
// program it runs in.
#pragma once
#include <filesystem>
#include <string>
namespace velmora_build_paths {
inline std::filesystem::path Resolved(const char* relative)
{
  return (std::filesystem::read_symlink(\"/proc/self/exe\").parent_path() / relative).lexically_normal();
}
inline std::string Resolve(const char* relative) { return Resolved(relative).string(); }
inline std::wstring ResolveWide(const char* relative) { return Resolved(relative).wstring(); }
} // namespace velmora_build_paths
${header}")
  set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
  target_compile_options(${target} PRIVATE "SHELL:-include ${file}")
endfunction()
