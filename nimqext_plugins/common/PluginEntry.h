// The two entry points every plug-in library exports by name with C linkage. A plug-in names its
// plug-in class once, in one of its sources:
//
//   NIMQ_PLUGIN_ENTRY_POINTS(gra_rpt::DuskelPlugin)
//
// CreatePlugin makes a plug-in object with no query yet (null when memory runs out, never an
// exception across the library's edge); DestroyPlugin deletes one through its virtual destructor
// and ignores null.
#pragma once

#include "nimqext/Plugin.h"

#include <new>

#define NIMQ_PLUGIN_ENTRY_POINTS(PluginClass)                                                                \
  extern "C" __attribute__((visibility("default"))) nimq_ext::Plugin* CreatePlugin()                         \
  {                                                                                                          \
    try {                                                                                                    \
      return new PluginClass();                                                                              \
    } catch (const std::bad_alloc&) {                                                                        \
      return nullptr;                                                                                        \
    }                                                                                                        \
  }                                                                                                          \
  extern "C" __attribute__((visibility("default"))) void DestroyPlugin(nimq_ext::Plugin* plugin)             \
  {                                                                                                          \
    delete plugin;                                                                                           \
  }
