# The 3D engine (Debian's libirrlicht-dev) for the program's 3D scene.
#
# velmora_irrlicht: an interface target with the engine's library and its headers. The engine's
# XML reader header declares its character wrapper's constructors with template arguments
# (`xmlChar<T>()`), which C++20 no longer accepts, and most scene headers reach it through the
# attribute interface. The build therefore reads the installed headers through a copy made at
# configure time in the build folder, in which only those constructor names are written plainly;
# every header stays the installed package's otherwise. Sources include the engine's headers by
# the folder name (<irrlicht/ISceneNode.h>), one header per use, never the umbrella header.
find_path(VELMORA_IRRLICHT_HEADERS irrlicht/irrXML.h REQUIRED)
find_library(VELMORA_IRRLICHT_LIBRARY Irrlicht REQUIRED)

set(velmora_irrlicht_copy ${CMAKE_BINARY_DIR}/irrlicht-headers)
file(GLOB velmora_irrlicht_files ${VELMORA_IRRLICHT_HEADERS}/irrlicht/*.h)
file(MAKE_DIRECTORY ${velmora_irrlicht_copy}/irrlicht)
foreach(header IN LISTS velmora_irrlicht_files)
  get_filename_component(name ${header} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(READ ${header} text)
  if(name STREQUAL "irrXML.h")
    string(REPLACE "xmlChar<T>(" "xmlChar(" text "${text}")
  endif()
  # Written only when it differs, so that a new configure run rebuilds nothing.
  set(target_file ${velmora_irrlicht_copy}/irrlicht/${name})
  set(old "")
  if(EXISTS ${target_file})
    file(READ ${target_file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${target_file} "${text}")
  endif()
endforeach()

add_library(velmora_irrlicht INTERFACE)
target_include_directories(velmora_irrlicht SYSTEM INTERFACE ${velmora_irrlicht_copy})
target_link_libraries(velmora_irrlicht INTERFACE ${VELMORA_IRRLICHT_LIBRARY})
