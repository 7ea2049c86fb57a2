# velmora_resources(<target> <script.rc> [INCLUDES <dir>...])
#
# Compiles a resource script with velmora_rc at build time and adds the generated C++
# source to <target>, whose module then holds the resources (registered when it loads).
# The script is recompiled when it, a file it #includes, or a file it references (bitmaps,
# icons, sounds ...) changes: velmora_rc writes those dependencies to a depfile. The
# script's folder is searched for #include files first, then the INCLUDES folders, then the
# repository root. The target is the program or shared library that owns the resources: a
# static library would let the linker drop the registering object, so it is refused.
function(velmora_resources target script)
  cmake_parse_arguments(A "" "" "INCLUDES" ${ARGN})
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "STATIC_LIBRARY")
    message(FATAL_ERROR "velmora_resources(${target}): resources belong to a program or shared library")
  endif()
  get_filename_component(script_abs ${script} ABSOLUTE)
  cmake_path(NORMAL_PATH script_abs)
  get_filename_component(script_dir ${script_abs} DIRECTORY)
  get_filename_component(stem ${script_abs} NAME_WE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(out ${out_dir}/${stem}_rc.cpp)
  set(include_args)
  foreach(dir ${A_INCLUDES} ${PROJECT_SOURCE_DIR})
    get_filename_component(dir_abs ${dir} ABSOLUTE)
    list(APPEND include_args -I ${dir_abs})
  endforeach()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND velmora_rc ${include_args} -o ${out} --depfile ${out}.d ${script_abs}
    DEPENDS velmora_rc ${script_abs}
    DEPFILE ${out}.d
    WORKING_DIRECTORY ${script_dir}
    COMMENT "Compiling resources ${script_abs}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Every generated source defines the same file-local names: never two in one unity batch.
  set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  if(TARGET platform_base)
    target_link_libraries(${target} PRIVATE platform_base)
  endif()
  # A target declared in another folder gets the generating rule through a custom target
  # of this folder.
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    add_custom_target(${target}_${stem}_rc DEPENDS ${out})
    add_dependencies(${target} ${target}_${stem}_rc)
  endif()
endfunction()
