// A report plug-in module loaded by its absolute path for one test, as the host loads it.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace plugintest {

// The plug-in a report module's entry points made, with its query and that query's object; the
// plug-in is destroyed through the module's entry with this.
struct ModulePlugin {
  ModulePlugin() = default;
  ModulePlugin(const ModulePlugin&) = delete;
  ModulePlugin& operator=(const ModulePlugin&) = delete;
  ~ModulePlugin()
  {
    if (plugin != nullptr && destroy != nullptr)
      destroy(plugin);
  }

  NimqDestroyPluginFn destroy = nullptr;
  nimq_ext::Plugin* plugin = nullptr;
  nimq_ext::Query* query = nullptr;
  nimq_ext::QueryObject* object = nullptr;
};

// A test fixture base: the module is loaded before the test and freed after it.
class LoadedModule : public ::testing::Test {
protected:
  // The path is copied: a build path given to a test program is a temporary text.
  explicit LoadedModule(const wchar_t* path) : m_path(path) {}
  void SetUp() override
  {
    module = ::LoadLibraryW(m_path.c_str());
    ASSERT_NE(module, nullptr) << "the plug-in module did not load";
  }
  void TearDown() override
  {
    if (module != nullptr) {
      EXPECT_TRUE(::FreeLibrary(module));
    }
  }
  // An exported entry of the module, or null.
  template <class F> F Entry(const char* name) const
  {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }

  // What every report module's entry points do (a test calls it under ASSERT_NO_FATAL_FAILURE):
  // both are exported, DestroyPlugin takes null, CreatePlugin makes a plug-in whose one query
  // (the same on every call) carries the plug-in's GUID and version 65536 and has one query
  // object (the same on every call), and a second plug-in is another object with a query of its
  // own. `made` holds the first plug-in, its query and object.
  void MakeReportPlugin(ModulePlugin& made) const
  {
    const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
    const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
    ASSERT_TRUE(create && destroy);
    destroy(nullptr);
    made.destroy = destroy;
    made.plugin = create();
    ASSERT_NE(made.plugin, nullptr);
    const GUID guid = made.plugin->GetGUID();
    made.query = made.plugin->GetQuery();
    ASSERT_NE(made.query, nullptr);
    EXPECT_EQ(made.plugin->GetQuery(), made.query);
    EXPECT_EQ(std::memcmp(&made.query->GetQueryGuid(), &guid, sizeof guid), 0);
    EXPECT_EQ(made.query->GetVersion(), 65536);
    made.object = made.query->GetQueryObject();
    ASSERT_NE(made.object, nullptr);
    EXPECT_EQ(made.query->GetQueryObject(), made.object);

    // Two plug-in objects of one library are two objects, each with its own query.
    nimq_ext::Plugin* second = create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, made.plugin);
    EXPECT_NE(second->GetQuery(), made.query);
    destroy(second);
  }

  HMODULE module = nullptr;

private:
  std::wstring m_path;
};

} // namespace plugintest
