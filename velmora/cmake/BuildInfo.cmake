# Writes the version entries the build stamps into the program (included by the resource
# script): the project's version, the release line, and the commit the program was built
# from (branch, id and commit time as the build date, so that an unchanged checkout builds
# the same program). Outside a git checkout the branch and commit read "unknown" and the
# build date is the configure time. The header is rewritten only when its content changes.
#
# Run as: cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=x.y.z -DFALLBACK_DATE=... -P BuildInfo.cmake
find_package(Git QUIET)
set(branch "unknown")
set(commit "unknown")
set(date "${FALLBACK_DATE}")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse HEAD
    OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND out)
    set(commit "${out}")
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --abbrev-ref HEAD
      OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(out)
      set(branch "${out}")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(out MATCHES "^[0-9]+$")
      set(date "${out}")
    endif()
  endif()
endif()
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
string(REGEX REPLACE "[^A-Za-z0-9._/-]" "_" branch "${branch}")
string(REGEX REPLACE "[^A-Za-z0-9]" "" commit "${commit}")
file(WRITE ${OUTPUT}.new
"// Written by the build: the version entries of the program. Do not edit.
#pragma once
#define VELMORA_VERSION_MAJOR ${major}
#define VELMORA_VERSION_MINOR ${minor}
#define VELMORA_VERSION_PATCH ${patch}
#define VELMORA_VERSION_TEXT \"${major}.${minor}.${patch}.0\"
#define VELMORA_RELEASE_LINE \"${major}.${minor}\"
#define VELMORA_BUILD_DATE \"${date}\"
#define VELMORA_GIT_BRANCH \"${branch}\"
#define VELMORA_GIT_COMMIT \"${commit}\"
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
